#pragma once

// The subcommands of the `zavora` executable. Each takes the arguments that follow its name
// (argv[0] is the subcommand itself), builds the toolkit application object it needs, and
// returns the process exit code: 0 on success, 1 when the work failed (an unreadable file),
// 2 for bad arguments.
namespace zavora {

int graphCommand(int argc, char** argv);        // zavora graph FILE --json
int neighborhoodCommand(int argc, char** argv); // zavora neighborhood FILE --center NAME ...
int viewCommand(int argc, char** argv);         // zavora view [FILE]
int renderCommand(int argc, char** argv);       // zavora render FILE --out SHOT.png ...
int convertCommand(int argc, char** argv);      // zavora convert IN OUT [--layout ENGINE]
int formatsCommand(int argc, char** argv);      // zavora formats [--markdown]

} // namespace zavora

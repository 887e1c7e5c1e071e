/*
 * Holds the single ordered list of format modules and answers questions about it: which module has
 * a name, an enum value or a file extension, which one recognises some bytes, and what the help,
 * dialog and README texts say. The lookups and texts walk graphFormatModules(), so its order
 * decides both what is listed first and who wins when two modules fit equally. Detection asks the
 * modules about the content and uses the extension lookup only to settle ties. Nothing changes
 * after the list is built on the first call.
 */
#include "host/core/formats/GraphFormatRegistry.h"

#include "host/core/internal/ContentSniffing.h"

// Declares the factory `const GraphFormatModule& NAME()` of the module in formats/NAME.cpp (with the
// first letter in upper case: dotFormat is DotFormat.cpp) and lists it. host/core/CMakeLists.txt
// and fuzz/CMakeLists.txt read these lines for the modules' sources and the fuzz targets, so a new
// format is its file pair and one line here.
#define ZAVORA_GRAPH_FORMAT(factory)                                                                               \
  [] {                                                                                                             \
    const GraphFormatModule& factory();                                                                          \
    return &factory();                                                                                           \
  }()

namespace zvr {

// Built once, on the first call; the pointers stay valid because each factory returns a module
// that lives for the whole program. The lambdas declare their factory at block scope, so the list
// has to stay inside namespace zvr for those declarations to name zvr's functions.
const std::vector<const GraphFormatModule*>& graphFormatModules() {
  // One line per format, in the order the lists show them.
  static const std::vector<const GraphFormatModule*> modules = {
      ZAVORA_GRAPH_FORMAT(dotFormat),
      ZAVORA_GRAPH_FORMAT(graphmlFormat),
      ZAVORA_GRAPH_FORMAT(gmlFormat),
      ZAVORA_GRAPH_FORMAT(pajekFormat),
      ZAVORA_GRAPH_FORMAT(gexfFormat),
      ZAVORA_GRAPH_FORMAT(jsonFormat),
      ZAVORA_GRAPH_FORMAT(csvFormat),
  };
  return modules;
}

const GraphFormatModule* findGraphFormat(const std::string& name) {
  // Both sides are lowered, so "graphml" and "GraphML" find the same module.
  const std::string wanted = internal::lowerText(name);
  for (const GraphFormatModule* module : graphFormatModules())
    if (internal::lowerText(module->description().name) == wanted) return module;
  return nullptr;
}

const GraphFormatModule* findGraphFormat(GraphFormat format) {
  // UNKNOWN is also the default in a description that has no enum value; without this check such a
  // module would be returned for it.
  if (format == GraphFormat::UNKNOWN) return nullptr;
  for (const GraphFormatModule* module : graphFormatModules())
    if (module->description().format == format) return module;
  return nullptr;
}

const GraphFormatModule* graphFormatForFileName(const std::string& fileName) {
  // When two modules claim the same extension, the one listed first is returned.
  for (const GraphFormatModule* module : graphFormatModules())
    if (internal::hasExtension(fileName, module->description().extensions)) return module;
  return nullptr;
}

const GraphFormatModule* detectGraphFormatModule(const std::string& bytes, const std::string& nameHint) {
  // Caps what detect sees at 4 KiB, so the cost does not grow with the file; shorter input is
  // passed whole.
  const std::string head = bytes.substr(0, 4096);
  // Null when no extension matches; then no module equals it and a tie stays with the earlier
  // module.
  const GraphFormatModule* named = graphFormatForFileName(nameHint);
  const GraphFormatModule* best = nullptr;
  // Starting at 0 means a module that answers 0 is never chosen, so best stays null when none
  // recognises the bytes. With answers 50, 90 and 90, the first 90 wins unless the name asks for
  // the second.
  int bestConfidence = 0;
  for (const GraphFormatModule* module : graphFormatModules()) {
    const int confidence = module->detect(head, nameHint);
    // A tie goes to the format the name asks for, else to the one listed first.
    if (confidence > bestConfidence || (confidence > 0 && confidence == bestConfidence && module == named)) {
      best = module;
      bestConfidence = confidence;
    }
  }
  return best;
}

namespace {

// Puts the prefix before each extension and the separator between them: "graphml" and "xml" with
// ", " and "." give ".graphml, .xml".
std::string extensionList(const GraphFormatModule* module, const char* separator, const char* prefix) {
  std::string out;
  for (const std::string& extension : module->description().extensions)
    out += (out.empty() ? "" : separator) + std::string(prefix) + extension;
  return out;
}

bool listed(const GraphFormatModule* module, bool writable) {
  const GraphFormatCapabilities& c = module->description().capabilities;
  return writable ? c.write : c.read;
}

} // namespace

std::string graphFormatList(bool writable) {
  std::string out;
  for (const GraphFormatModule* module : graphFormatModules())
    if (listed(module, writable))
      out += (out.empty() ? "" : ", ") + module->description().name + " (" + extensionList(module, ", ", ".") + ")";
  return out;
}

std::string graphFormatNames(bool writable) {
  std::string out;
  for (const GraphFormatModule* module : graphFormatModules())
    if (listed(module, writable)) out += (out.empty() ? "" : ", ") + module->description().name;
  return out;
}

std::string graphFileDialogFilter(bool writable) {
  std::string all, each;
  for (const GraphFormatModule* module : graphFormatModules()) {
    if (!listed(module, writable)) continue;
    std::string patterns = extensionList(module, " ", "*.");
    if (!all.empty()) all += " ";
    all += patterns;
    // The separator ".gz " finishes each extension but the last, and the ".gz" after the call
    // finishes that one: GraphML gets "*.graphml *.xml *.graphml.gz *.xml.gz". This comes after
    // all was extended, since the combined entry covers compressed files with one "*.gz".
    if (!writable) patterns += " " + extensionList(module, ".gz ", "*.") + ".gz";
    each += module->description().name + " (" + patterns + ");;";
  }
  // Entries already end in ";;", so the last one can follow directly.
  if (writable) return each + "All files (*)";
  return "Graph files (" + all + " *.gz);;" + each + "All files (*)";
}

std::string graphFormatTable() {
  auto mark = [](bool yes) { return std::string(yes ? "yes" : "-"); };
  // The header, the rule of dashes and the row built below must keep the same eleven columns in
  // the same order.
  std::string out =
      "| format | extensions | read | written | positions | colours | sizes | graph name | typed attributes | "
      "direction per edge | what |\n|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const GraphFormatModule* module : graphFormatModules()) {
    const GraphFormatDescription& d = module->description();
    const GraphFormatCapabilities& c = d.capabilities;
    out += "| " + d.name + " | " + extensionList(module, ", ", ".") + " | " + mark(c.read) + " | " +
           (c.write ? (c.multiFile ? std::string("yes (two files)") : std::string("yes")) : std::string("-")) + " | " +
           mark(c.positions) + " | " + mark(c.colors) + " | " + mark(c.sizes) + " | " + mark(c.graphAttributes) +
           " | " + mark(c.typedAttributes) + " | " + mark(c.direction) + " | " + d.description + " |\n";
  }
  return out;
}

} // namespace zvr

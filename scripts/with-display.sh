#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb server when there is none.
# GL tests draw into real windows on Mesa's software renderer.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
unset DISPLAY
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1600x1200x24 +extension GLX +render -noreset" "$@"

#!/bin/sh
# Runs a test program on the display that xvfb-run made, with openbox managing its windows, and
# ends the window manager with the program. The program waits for the manager to announce itself.
if ! command -v openbox >/dev/null 2>&1; then
    echo "openbox is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
"$@"
result=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
exit $result

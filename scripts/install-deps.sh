#!/bin/sh
# Installs every Debian package that building, running and testing Vexa needs.
# Idempotent: only what is missing is installed, and nothing is asked.
set -eu

PACKAGES="
build-essential
make
cmake
ninja-build
pkg-config
qtbase5-dev
qtbase5-dev-tools
libqt5sql5
libqt5xml5
libqt5network5
libqt5concurrent5
libqt5test5
libsqlite3-dev
sqlite3
zlib1g-dev
libminizip-dev
libssl-dev
libbenchmark-dev
clang
xvfb
openbox
x11-utils
xauth
fonts-dejavu-core
fonts-liberation2
zip
unzip
zbar-tools
poppler-utils
libxml2-utils
python3
e2fsprogs
libreoffice-writer-nogui|libreoffice-writer
libreoffice-calc-nogui|libreoffice-calc
libreoffice-dev
shared-mime-info
desktop-file-utils
libglib2.0-bin
xdg-utils
libfile-mimeinfo-perl
file
apache2-bin
openssl
"

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# "a|b": either package will do (the office's GUI packages conflict with the -nogui ones); the
# first is installed when neither is.
missing=""
for entry in $PACKAGES; do
    found=""
    for p in $(echo "$entry" | tr '|' ' '); do
        if installed "$p"; then
            found=1
        fi
    done
    if [ -z "$found" ]; then
        missing="$missing ${entry%%|*}"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "Installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "These packages are missing and this is not root:$missing" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing

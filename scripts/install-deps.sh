#!/bin/sh
# Installs the Debian packages the engine and its tests need; does nothing
# when all of them are present.
set -e
PACKAGES="cmake g++ clang clang-format make libboost-program-options-dev liblog4cplus-dev libgtest-dev libbenchmark-dev xboard xvfb fairymax phalanx polyglot gnuchess-book scid-data groff stockfish"
missing=""
for package in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing

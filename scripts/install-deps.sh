#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again; does nothing when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc libqt6opengl6-dev
  qt6-declarative-dev libgl-dev
  libpugixml-dev libsodium-dev libharfbuzz-dev zlib1g-dev libfontconfig-dev
  # ICU's character properties: the columns the text export gives a character.
  libicu-dev
  # The XML data source's reader (a time limit on the whole reply, bounded framing).
  libcurl4-openssl-dev
  # The certificates of the XML data source tests' TLS servers, made as they start.
  openssl
  unixodbc unixodbc-dev odbc-postgresql tdsodbc odbc-mdbtools
  # The SQLite ODBC driver ("SQLite3"): the tests of a driver without a query timeout of
  # its own and of database files named through ODBC.
  libsqliteodbc
  postgresql
  sqlite3 libsqlite3-dev
  poppler-utils qpdf
  dbus dbus-x11 libdbus-1-dev
  xvfb xauth libxtst-dev libxfixes-dev
  # The window manager of the real-input tests that need one (tests/designer).
  openbox
  fonts-dejavu-core
  # The locales the tests run the program under besides C (tests/platform/vb, tests/report,
  # tests/designer): a desktop whose numbers are written with a decimal comma.
  locales
  # One face of each kind of font file for the PDF writer's font-kind test (tst_pdffonts).
  fonts-liberation2 fonts-wqy-zenhei fonts-urw-base35 fonts-cantarell fonts-inter-variable
  fonts-terminus-otb
  # A face with the Indic, Arabic and Hebrew scripts as TrueType and as CFF OpenType, for
  # the shaped text the PDF writer's tests print (tst_pdffonts).
  fonts-freefont-ttf fonts-freefont-otf
  # A FUSE folder for the tests of saving where a file system has no unnamed files.
  bindfs
  # libacl: a save that cannot keep a file's owner gives the owner an ACL entry instead.
  libacl1-dev
  # useradd and groupadd: the saving tests make real users and groups (tests/platform/vb).
  passwd
  clang libclang-rt-14-dev llvm
  # The sanitizer tree's linker (CMakeLists.txt); build/ links with binutils' gold.
  lld
  # scripts/check-format.sh, scripts/check-tidy.sh and scripts/check-clazy.sh
  # (check-tidy.sh names clang-tidy 14 by its version, for the checks 22 performs in part).
  clang-format clang-tidy clang-tidy-14 clazy
)
# clang-tidy 22 skips the declarations of system headers (Qt's, the standard library's)
# that clang-tidy 14 walks with every check: it checks this tree in a third less time.
# scripts/check-tidy.sh takes it where it is installed, clang-tidy 14 otherwise (Debian
# 12 has it from its security archive, which a machine may lack). Each performs some
# checks only in part here; the script runs those with the other as well.
optional=(clang-tidy-22)

updated=0
missing=()
for p in "${packages[@]}"; do
  grep -q "install ok installed" < <(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) ||
    missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  updated=1
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for p in "${optional[@]}"; do
  if ! grep -q "install ok installed" < <(dpkg-query -W -f='${Status}' "$p" 2>/dev/null); then
    export DEBIAN_FRONTEND=noninteractive
    [ $updated = 1 ] || { apt-get update -qq && updated=1; } || true
    apt-get install -y -qq --no-install-recommends "$p" ||
      echo "install-deps.sh: $p could not be installed; the older version is used" >&2
  fi
done

# Generates the locales the tests need (Turkish and German: a decimal comma, "." as the
# thousands separator) where the system has not got them yet.
wanted_locales=(tr_TR.UTF-8 de_DE.UTF-8)
generate=0
for l in "${wanted_locales[@]}"; do
  if ! grep -qx "${l%%.*}.utf8" < <(locale -a 2>/dev/null); then
    # locale.gen lists every locale commented out; the line is taken in, or added.
    sed -i "s/^# *\($l UTF-8\)\$/\1/" /etc/locale.gen
    grep -qx "$l UTF-8" /etc/locale.gen || echo "$l UTF-8" >>/etc/locale.gen
    generate=1
  fi
done
[ $generate = 0 ] || locale-gen

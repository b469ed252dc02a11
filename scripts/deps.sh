#!/usr/bin/env bash
# The one list of Debian packages the program needs to build, run and be tested.
# Sourced or run by run.sh and test.sh; installs only what is missing.
set -euo pipefail

CLINIC_PACKAGES=(
  # toolchain
  cmake ninja-build g++ pkg-config ccache
  lld # links the two hundred test programs in seconds
  # Qt 6 widgets and friends
  qt6-base-dev qt6-base-dev-tools libgl-dev libegl-dev libvulkan-dev libxkbcommon-dev
  # clinic database: client, embedded engine, tools, and the server the tests start on loopback
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  # local settings, crypto, compression
  libsqlite3-dev libssl-dev zlib1g-dev libzip-dev
  # benchmarks
  libbenchmark-dev
  # the pinyin dictionary the clinic database's pinyin table is filled from
  rime-data-pinyin-simp
  # a screen for window tests, and Chinese fonts
  xvfb xauth fonts-wqy-microhei
  fonts-wqy-zenhei # the print templates' font: it draws every glyph a clinic prints (℃ too)
  # 3D navigation: Qt Quick 3D in a QQuickWidget, its QML modules, Mesa's software renderer
  qt6-declarative-dev qt6-quick3d-dev qt6-shadertools-dev qml6-module-quick3d qml6-module-qtquick
  qml6-module-qtquick-window qml6-module-qtqml qml6-module-qtqml-workerscript libgl1-mesa-dri
  qt6-charts-dev # the chart window: line, bar and pie charts
  qt6-translations-l10n # Qt's own dialogs and buttons in Chinese
  python3-xlrd # the grid export tests read the written spreadsheet back
  # the camera dialog: Qt Multimedia on its GStreamer back end (v4l2 cameras come with the good set)
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libespeak-ng-dev # the calling voice's text-to-speech (Mandarin pinyin voice)
  # the herbal dispensing machine's database: Qt's ODBC driver, unixODBC, FreeTDS for SQL Server,
  # and the SQLite ODBC driver its tests write through
  libqt6sql6-odbc unixodbc tdsodbc libsqliteodbc
  poppler-utils # pdftotext and pdffonts: the PDF export tests read back the text and embedded fonts
)

clinic_install_deps() {
  local missing=()
  for p in "${CLINIC_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    local SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    # the server package must not start a system-wide Firebird: we start our own when needed
    if [ ! -e /usr/sbin/policy-rc.d ]; then
      printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
      $SUDO chmod +x /usr/sbin/policy-rc.d
      local remove_policy=1
    fi
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
    [ -n "${remove_policy:-}" ] && $SUDO rm -f /usr/sbin/policy-rc.d
  fi
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  clinic_install_deps
fi

# Installs the Debian packages the build needs when they are missing. Sourced by the scripts.
QUIL_PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev lld libgtest-dev libgmock-dev
  libbenchmark-dev libpugixml-dev ccache libspdlog-dev qtbase5-dev zlib1g-dev libssl-dev
  clang-format libicu-dev libzip-dev unzip qttools5-dev-tools libxml2-utils libmagick++-6.q16-dev
  imagemagick-6.q16)

# python3: its email parser reads the core stand-in's mail drop back in tests.
QUIL_PACKAGES+=(python3)
# QtWebKit and QtWebKitWidgets 5.212: report pages are loaded, scripted and printed offscreen.
QUIL_PACKAGES+=(libqt5webkit5-dev)
# poppler-utils: pdfimages and pdfinfo read the raster export's PDF files back in tests (the image
# library's policy lets the plug-in write PDF, not read it).
QUIL_PACKAGES+=(poppler-utils)
# libpoppler-qt5-dev: the PDF export reads every file it prints back to check that it holds the
# page's lines.
QUIL_PACKAGES+=(libpoppler-qt5-dev)
# QtUiTools: the GUI stand-in loads dialog forms from resources at run time.
QUIL_PACKAGES+=(qttools5-dev)
# fonts-dejavu-core: the font the offscreen report pages are set in, so that pdftotext reads the
# PDF export's text back in tests.
QUIL_PACKAGES+=(fonts-dejavu-core)

quil_install_deps() {
  local missing=()
  local p
  for p in "${QUIL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "error: missing packages ${missing[*]} and not root: install them first" >&2
      return 1
    fi
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

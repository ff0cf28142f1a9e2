#!/usr/bin/env bash
# Installs what building and testing need, on Debian, only when missing.
#   scripts/install-deps.sh build        the compiler, CMake and the libraries (make demo)
#   scripts/install-deps.sh test         also GoogleTest, Python, groff, man, poppler's
#                                        tools and a CJK font (make test)
#   scripts/install-deps.sh reliability  also clang, libFuzzer, valgrind (.ci/run)
#   scripts/install-deps.sh bench        also GNU time and the benchmark's peers
#                                        (mawk, column, dbview): each as far as
#                                        the release has it; the benchmark
#                                        skips a peer that is missing
set -euo pipefail
level="${1:-test}"

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
[ -f /usr/include/utf8proc.h ] || need+=(libutf8proc-dev)
# PDF output: fonts (fontconfig, HarfBuzz to read and subset them), paper
# sizes (libpaper), compressed streams (zlib), and a monospaced font.
command -v pkg-config >/dev/null || need+=(pkg-config)
[ -f /usr/include/fontconfig/fontconfig.h ] || need+=(libfontconfig-dev)
[ -f /usr/include/harfbuzz/hb-subset.h ] || need+=(libharfbuzz-dev)
[ -f /usr/include/paper.h ] || need+=(libpaper-dev)
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] || need+=(fonts-dejavu-core)
if [ "$level" != build ]; then
  command -v python3 >/dev/null || need+=(python3)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  command -v groff >/dev/null || need+=(groff-base)
  command -v man >/dev/null || need+=(man-db)
  # The PDF tests read the files back, and set CJK text in a fallback font.
  command -v pdftotext >/dev/null || need+=(poppler-utils)
  [ -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ] || need+=(fonts-wqy-microhei)
fi
if [ "$level" = reliability ]; then
  command -v clang++ >/dev/null || need+=(clang)
  command -v valgrind >/dev/null || need+=(valgrind)
  command -v setpriv >/dev/null || need+=(util-linux)
fi

updated=
install_packages() {
  local sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  [ -n "$updated" ] || { $sudo apt-get update -q; updated=1; }
  $sudo apt-get install -y -q "$@"
}

[ ${#need[@]} -eq 0 ] || install_packages "${need[@]}"

if [ "$level" = bench ]; then
  peers=()
  [ -x /usr/bin/time ] || peers+=(time)
  command -v mawk >/dev/null || peers+=(mawk)
  command -v column >/dev/null || peers+=(bsdextrautils)
  command -v dbview >/dev/null || peers+=(dbview)
  for package in "${peers[@]}"; do
    install_packages "$package" || echo "install-deps: $package not available, its benchmark pair is skipped" >&2
  done
fi

if [ "$level" = reliability ]; then
  # libFuzzer's runtime comes in a package of its own.
  probe="$(mktemp -d)"
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cc"
  if ! clang++ -fsanitize=fuzzer "$probe/probe.cc" -o "$probe/probe" 2>/dev/null; then
    install_packages libclang-rt-dev || install_packages "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
  fi
  rm -rf "$probe"
fi

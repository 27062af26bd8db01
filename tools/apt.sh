# Debian packages for the project's scripts (tools/deps.sh, bench.sh,
# fuzz.sh), sourced by them. As root, with apt-get, what is missing is
# installed; any other user gets the apt-get line to run and the script
# stops. An optional package that could not be installed (no network, a
# release without it) is noted in build/apt-failed/ and not tried again on
# every run: remove the note (rm -r build/apt-failed) to try again.

apt_failed_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/apt-failed"
# What the fuzz targets need: clang, and its runtime with libFuzzer, named
# for whichever clang is Debian's own.
fuzz_packages=(clang libclang-rt-dev)

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# Prints the packages named that are not installed, one a line.
missing_pkgs() {
  local p
  for p; do have_pkg "$p" || printf '%s\n' "$p"; done
}

can_install() { [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; }

# The package lists are brought up to date once per run, before the first
# install.
apt_updated=0
apt_install() {
  export DEBIAN_FRONTEND=noninteractive
  if [ "$apt_updated" -eq 0 ]; then
    apt-get update -qq >/dev/null || return
    apt_updated=1
  fi
  apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# Packages the script cannot do without: installs the missing ones as root
# (a failure ends the script), or prints the line that would and fails.
require_pkgs() {
  local missing
  missing=($(missing_pkgs "$@"))
  [ ${#missing[@]} -eq 0 ] && return 0
  if can_install; then
    echo "Installing: ${missing[*]}"
    apt_install "${missing[@]}" || { echo "Could not install ${missing[*]}" >&2; exit 1; }
    return 0
  fi
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  return 1
}

# When a package noted as failed was last tried, or nothing.
failed_note() {
  local p
  for p; do
    [ -f "$apt_failed_dir/$p" ] && { head -1 "$apt_failed_dir/$p"; return 0; }
  done
  return 1
}

# want_pkgs PURPOSE PKG...: packages that only some targets need. As root
# the missing ones are installed, unless an earlier run failed to; a
# failure is noted and said once. Fails when any is still missing.
want_pkgs() {
  local what=$1 missing p log
  shift
  missing=($(missing_pkgs "$@"))
  [ ${#missing[@]} -eq 0 ] && return 0
  can_install || return 1
  failed_note "${missing[@]}" >/dev/null && return 1
  echo "Installing ($what): ${missing[*]}"
  log=$(mktemp)
  if apt_install "${missing[@]}" 2>"$log"; then
    rm -f "$log"
    return 0
  fi
  mkdir -p "$apt_failed_dir" 2>/dev/null || true
  for p in "${missing[@]}"; do
    { echo "tried on $(date '+%Y-%m-%d %H:%M'): apt-get install ${missing[*]}"; tail -5 "$log"; } \
      >"$apt_failed_dir/$p" 2>/dev/null || true
  done
  rm -f "$log"
  echo "Could not install ${missing[*]} ($what); not trying again until" \
       "you remove $apt_failed_dir" >&2
  return 1
}

# Shared by the scripts in this folder, which all work from the top of the checkout.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install_packages [GROUP...]: installs what is missing of the app's packages and of the named groups.
install_packages() {
    local missing=() wanted=true line
    while read -r line; do
        case $line in
            '' | '#'*) ;;
            '['*) [[ " $* " == *" ${line//[][]/} "* ]] && wanted=true || wanted=false ;;
            *) if $wanted && [[ $(dpkg-query -W -f '${db:Status-Status}' "$line" 2>/dev/null) != installed* ]]; then
                   missing+=("$line")
               fi ;;
        esac
    done <"$root/scripts/packages.txt"
    ((${#missing[@]})) || return 0

    echo "Installing ${missing[*]}"
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    [[ -e $root/build/$preset/build.ninja ]] || cmake -S "$root" --preset "$preset"
    cmake --build "$root/build/$preset" --target "${@:-all}"
}

# Sourced by the scripts that build libraries for Windows from Debian's
# source packages.
#
# debian_source PACKAGE FOLDER APT_DIR fetches Debian's source package
# PACKAGE once into FOLDER (unpacked and patched, as apt-get source leaves
# it) and sets src to the folder of the sources. The package lists live in
# APT_DIR, with a sources list of our own, so that the system's apt lists
# are not touched. A second call finds the sources and needs no network.
debian_source() {
    local package=$1 folder=$2 apt_dir=$3
    local apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$apt_dir/lists" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
    if ! compgen -G "$folder/$package-*/debian/changelog" >/dev/null; then
        if [[ "${_debian_source_updated:-}" != "$apt_dir" ]]; then
            mkdir -p "$apt_dir/lists/partial"
            # URI and keyring of the Debian archive the system installs from.
            local source_file uri keyring
            source_file=$(grep -l '^URIs: .*debian' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 || true)
            if [[ -n "$source_file" ]]; then
                uri=$(awk '/^URIs:/ {print $2; exit}' "$source_file")
                keyring=$(awk '/^Signed-By:/ {print $2; exit}' "$source_file")
            else
                uri=http://deb.debian.org/debian
                keyring=/usr/share/keyrings/debian-archive-keyring.gpg
            fi
            echo "deb-src [signed-by=$keyring] $uri bookworm main" >"$apt_dir/sources.list"
            apt-get "${apt_opts[@]}" update -qq
            _debian_source_updated=$apt_dir
        fi
        rm -rf "$folder"
        mkdir -p "$folder"
        (cd "$folder" && apt-get "${apt_opts[@]}" source -qq "$package" >/dev/null)
    fi
    src=$(dirname "$(dirname "$(compgen -G "$folder/$package-*/debian/changelog" | head -n 1)")")
}

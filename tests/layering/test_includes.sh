#!/usr/bin/env bash
# The layering, checked on every #include of the program's folders.
#
# Dependencies point down: app/ -> ops/ -> entry/, browse/ -> screen/ ->
# log/ -> ui/ -> platform/. A file includes headers of its own folder and of
# the folders below it, never of one above it; entry/ and browse/ sit side
# by side and include neither each other. Only platform/ includes ncurses,
# Hamlib and the POSIX and system headers (<unistd.h>, <fcntl.h>, <sys/...>,
# <errno.h> / <cerrno> and the like). tests/, bench/, tools/ and fuzz/
# include anything.
#
#   tests/layering/test_includes.sh [SOURCE_DIR]
# Prints each include that breaks the rule and exits 1; 0 when there is none.
set -u
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"

# The folders from the top down; siblings share a rank.
declare -A rank=([app]=6 [ops]=5 [entry]=4 [browse]=4 [screen]=3 [log]=2 [ui]=1 [platform]=0)

# Headers only platform/ may include: the terminal library, the rig library,
# and what POSIX and the system give beyond the C++ standard library.
system_headers='^(curses\.h|ncurses\.h|ncursesw/.*|term\.h|hamlib/.*|unistd\.h|fcntl\.h|errno\.h|cerrno|sys/.*|poll\.h|termios\.h|signal\.h|pthread\.h|dirent\.h|dlfcn\.h|iconv\.h|langinfo\.h|nl_types\.h|spawn\.h|sched\.h|semaphore\.h|pwd\.h|grp\.h|netdb\.h|netinet/.*|arpa/.*|linux/.*)$'

# "folder/file" of a program header, else empty (a name without folder is
# in the including file's own folder).
folder_of() {
  case "$1" in
    */*) echo "${1%%/*}" ;;
    *) echo "$2" ;;
  esac
}

found=0
report() {
  echo "$1: $2"
  found=1
}

for folder in "${!rank[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r hit; do
    # hit: path:line:#include <x> or "x"
    file="${hit%%:*}"
    rest="${hit#*:}"
    line="${rest%%:*}"
    directive="${rest#*:}"
    where="${file#"$root"/}:$line"
    if [[ $directive =~ \#[[:space:]]*include[[:space:]]*\<([^>]+)\> ]]; then
      header="${BASH_REMATCH[1]}"
      if [ "$folder" != platform ] && [[ $header =~ $system_headers ]]; then
        report "$where" "<$header> outside platform/"
      fi
    elif [[ $directive =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      header="${BASH_REMATCH[1]}"
      target="$(folder_of "$header" "$folder")"
      [ "$target" = "$folder" ] && continue
      if [ -z "${rank[$target]+set}" ]; then
        report "$where" "\"$header\" is in none of the program's folders"
      elif [ "${rank[$target]}" -ge "${rank[$folder]}" ]; then
        report "$where" "$folder/ includes \"$header\": $target/ is not below it"
      fi
    fi
  done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include' \
             "$root/$folder")
done

[ "$found" = 0 ] || echo "The layering is broken: see the lines above (tests/layering/test_includes.sh)."
exit "$found"

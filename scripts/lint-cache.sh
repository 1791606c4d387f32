# Sourced by scripts/check-tidy.sh and scripts/check-clazy.sh: which sources an analyser
# runs over, and the keys under which it remembers the files it found clean.
#
# lint_sources DATABASE TARGET...
#   prints the sources that the compile commands DATABASE name inside each TARGET (a
#   folder with its subfolders, or one file), as paths relative to the tree, one a line.
lint_sources() {
  local database=$1 compiled target pattern
  shift
  compiled=$(grep -o '"file": *"[^"]*"' "$database" | sed 's/^"file": *"//; s/"$//' |
             sed "s#^$(pwd)/##" | sort -u)
  for target in "$@"; do
    if [ -f "$target" ]; then
      pattern="^${target}\$"
    else
      pattern="^${target}/[^ ]*\\.cpp\$"
    fi
    printf '%s\n' "$compiled" | grep -E "$pattern" || true
  done
}

# lint_pending CACHE BUILD IDENTITY FILE...
#   prints "FILE\0KEY\0" for every FILE that is not remembered clean under the folder
#   CACHE, KEY being what to remember it by once clean (empty: no key, see lint_keys).
#   With CACHE empty nothing is remembered: every FILE, each with an empty KEY.
lint_pending() {
  local cache=$1 build=$2 identity=$3 key file
  shift 3
  if [ -z "$cache" ]; then
    for file in "$@"; do
      printf '%s\0\0' "$file"
    done
    return
  fi
  while read -r key file; do
    [ "$key" = - ] && key=
    [ -n "$key" ] && [ -f "$cache/$key" ] && continue
    printf '%s\0%s\0' "$file" "$key"
  done < <(lint_keys "$build" "$identity" "$@")
}
#
# lint_database BUILD
#   prints the folder whose compile_commands.json the analysers read for BUILD: BUILD
#   itself, or, where BUILD's sources read precompiled headers, BUILD/lint-commands with
#   a copy of its commands that reads the headers as they stand. clang cannot load GCC's
#   precompiled headers, and with one of clang's an analyser would not see the headers
#   as the source includes them.
lint_database() {
  local build=$1 copy
  if ! grep -q 'cmake_pch\.hxx' "$build/compile_commands.json"; then
    printf '%s\n' "$build"
    return
  fi
  mkdir -p "$build/lint-commands"
  copy=$(mktemp "$build/lint-commands/.compile_commands.XXXXXX")
  sed -E -e 's# -Winvalid-pch##g' \
         -e 's# -include [^ ]*/cmake_pch\.hxx##g' \
         -e 's# -Xclang -include-pch -Xclang [^ ]*/cmake_pch\.hxx\.pch##g' \
         -e 's# -Xclang -include -Xclang [^ ]*/cmake_pch\.hxx##g' \
      "$build/compile_commands.json" >"$copy"
  mv "$copy" "$build/lint-commands/compile_commands.json"
  printf '%s\n' "$build/lint-commands"
}
#
# lint_objects BUILD FILES
#   prints "FILE<TAB>OBJECT<TAB>COMMAND" for every file named in the file FILES (one a
#   line, relative to the tree, as BUILD's compile commands name it): the first entry of
#   a file compiled twice, as the analysers take it.
lint_objects() {
  awk -v root="$PWD/" '
    NR == FNR { wanted[$0] = 1; next }
    /^  "command": / { command = $0 }
    /^  "file": / {
      file = $0
      sub(/^  "file": "/, "", file)
      sub(/",?$/, "", file)
      if (index(file, root) == 1)
        file = substr(file, length(root) + 1)
      if ((file in wanted) && !(file in seen) && match(command, / -o [^ ]+ /)) {
        seen[file] = 1
        print file "\t" substr(command, RSTART + 4, RLENGTH - 5) "\t" command
      }
    }' "$2" "$1/compile_commands.json"
}
#
# lint_keys BUILD IDENTITY FILE...
#   prints "KEY FILE" for every FILE (a path relative to the tree, as BUILD's compile
#   commands name it). KEY is a hash of the file IDENTITY (the analyser's version and
#   settings), the file's compile command and the contents of every file its object was
#   built from, as ninja recorded them; it is "-" when there is no record or the record
#   names a file that is gone: such a file is always checked. One pass: the compile
#   commands are read once, ninja is asked once, and each header is hashed once however
#   many files include it.
lint_keys() {
  local build=$1 identity=$2
  shift 2
  local work
  work=$(mktemp -d)
  printf '%s\n' "$@" >"$work/files"
  # FILE, its object and its command line, for the files asked about.
  lint_objects "$build" "$work/files" >"$work/commands"
  # What each object was built from: "OBJECT: #deps N, ..." then the files, indented.
  cut -f2 "$work/commands" | (cd "$build" && xargs -r ninja -t deps) >"$work/deps" 2>/dev/null || true
  sed -n 's/^    //p' "$work/deps" | sort -u >"$work/inputs"
  (cd "$build" && xargs -r -d '\n' sha256sum) <"$work/inputs" >"$work/hashes" 2>/dev/null || true
  local id
  id=$(sha256sum <"$identity")
  id=${id%% *}
  # One text per file whose inputs all have a hash; its hash is the key.
  mkdir "$work/texts"
  awk -F'\t' -v id="$id" -v texts="$work/texts" '
    FILENAME ~ /hashes$/ { hash[substr($0, 67)] = substr($0, 1, 64); next }
    FILENAME ~ /deps$/ {
      if ($0 ~ /^[^ ].*: #deps /) { object = $0; sub(/: #deps .*/, "", object); recorded[object] = 1 }
      else if ($0 ~ /^    /) inputs[object] = inputs[object] substr($0, 5) "\n"
      next
    }
    {
      ok = ($2 in recorded) && inputs[$2] != ""
      text = id "\n" $3 "\n"
      n = split(inputs[$2], names, "\n")
      for (i = 1; ok && i < n; ++i) {
        if (!(names[i] in hash)) ok = 0
        else text = text hash[names[i]] " " names[i] "\n"
      }
      if (ok) {
        printf "%s", text > (texts "/" NR)
        close(texts "/" NR)
        print NR "\t" $1 > (texts "/index")
      } else
        print "-", $1
    }' "$work/hashes" "$work/deps" "$work/commands"
  if [ -f "$work/texts/index" ]; then
    (cd "$work/texts" && cut -f1 index | xargs -r sha256sum) |
      awk -v index_file="$work/texts/index" '
        BEGIN { while ((getline line < index_file) > 0) { split(line, p, "\t"); name[p[1]] = p[2] } }
        { print $1, name[$2] }'
  fi
  rm -rf "$work"
}

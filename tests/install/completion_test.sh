#!/usr/bin/env bash
# completion_test.sh COMPLETION BINDIR: completes command lines through the
# bash completion of gifdesk and gifdesk-render, as bash would call it, and
# compares the offers with what the programs accept.
set -uo pipefail
source "$1" || exit 1
PATH="$(cd "$2" && pwd):$PATH"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir -p pics/sub pics/more
touch pics/a.gif pics/B.GIF pics/notes.txt

# Splits a line as bash does for a completion function: at blanks outside
# quotes, and each run of "=" or ":" a word of its own.
split_line() {
  local line=$1 word='' quote='' c i breaks
  COMP_WORDS=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ -n $quote ]]; then
      word+=$c
      [[ $c == "$quote" ]] && quote=''
    elif [[ $c == [\"\'] ]]; then
      word+=$c quote=$c
    elif [[ $c == [[:blank:]] ]]; then
      [[ -n $word ]] && COMP_WORDS+=("$word")
      word=''
    elif [[ $c == [=:] ]]; then
      [[ -n $word ]] && COMP_WORDS+=("$word")
      breaks=${line:i}
      breaks=${breaks%%[!=:]*}
      COMP_WORDS+=("$breaks")
      ((i += ${#breaks} - 1))
      word=''
    else
      word+=$c
    fi
  done
  if [[ -n $word || $line == *[[:blank:]] ]]; then COMP_WORDS+=("$word"); fi
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
}

# The offers for a line, sorted, one blank between.
offers() {
  split_line "$1"
  COMPREPLY=()
  _gifdesk 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
}

# The option names a program's parser accepts, from its usage error.
accepted() {
  "$@" --no-such-option 2>&1 | sed -n 's/.*accepted: //p' | tr ',' '\n' |
    sed 's/^ *//; s/ .*//' | sort | paste -sd' '
}

failures=0
check() {
  local line=$1 expected=$2 got
  got=$(offers "$line")
  if [[ $got != "$expected" ]]; then
    printf 'completing [%s]\n  offered:  %s\n  expected: %s\n' "$line" "$got" "$expected"
    failures=$((failures + 1))
  fi
}

# Every option the parsers take, and no other.
check 'gifdesk -' "$(accepted gifdesk)"
check 'gifdesk-render -' "$(accepted gifdesk-render)"

# Option values, after a blank and after "=".
cases=(
  'gifdesk --screen w|window'
  'gifdesk --screen=|headless terminal window'
  'gifdesk --screen=h|headless'
  'gifdesk --adapter tseng|tseng3000 tseng4000'
  'gifdesk --adapter=e|ega everex'
  'gifdesk --adapter s3+|s3+vbe s3+vbe4k'
  'gifdesk-render --adapter vb|vbe vbe4k'
  'gifdesk-render --svga TR|TRIDENT8800 TRIDENT8900'
  'gifdesk-render --svga=C|C&T CIRRUS COMPAQ'
  'gifdesk --shots pics/|pics/more pics/sub'
  'gifdesk --drive d|d='
  'gifdesk --drive D=pics/s|pics/sub'
  'gifdesk --drive=D=pics/m|pics/more'
  'gifdesk --keys |'
)
# A folder or GIF files for gifdesk (more only after a picture), GIF files
# then any file for gifdesk-render; options and their values are no
# arguments.
cases+=(
  'gifdesk pics/|pics/B.GIF pics/a.gif pics/more pics/sub'
  'gifdesk --adapter ega pics/|pics/B.GIF pics/a.gif pics/more pics/sub'
  'gifdesk --keys "Down Enter" pics/s|pics/sub'
  'gifdesk pics pics/|'
  'gifdesk pics/a.gif pics/|pics/B.GIF pics/a.gif pics/more pics/sub'
  'gifdesk-render pics/|pics/B.GIF pics/a.gif pics/more pics/sub'
  'gifdesk-render --svga=EGA pics/|pics/B.GIF pics/a.gif pics/more pics/sub'
  'gifdesk-render pics/a.gif pics/|pics/B.GIF pics/a.gif pics/more pics/notes.txt pics/sub'
  'gifdesk-render pics/a.gif out.png pics/|'
)
for c in "${cases[@]}"; do check "${c%%|*}" "${c#*|}"; done

# The adapters offered are those the program lists.
check 'gifdesk --adapter ' "$(gifdesk --list-adapters | cut -d' ' -f1 | sort | paste -sd' ')"

exit $((failures > 0))

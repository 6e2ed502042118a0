#!/usr/bin/env bash
# lint.sh manual|desktop FILE: fails, with the linter's words, unless FILE
# passes without a single remark: a manual page through groff with every
# warning on, a desktop entry through desktop-file-validate, hints included.
set -uo pipefail
kind=$1 file=$2
case $kind in
  manual) remarks=$(LC_ALL=C.UTF-8 groff -ww -z -man -Tutf8 "$file" 2>&1) ;;
  desktop) remarks=$(desktop-file-validate "$file" 2>&1) ;;
  *) echo "lint.sh: unknown kind $kind" >&2; exit 2 ;;
esac
status=$?
if [ $status -ne 0 ] || [ -n "$remarks" ]; then
  printf '%s\n' "$remarks"
  exit 1
fi

#!/usr/bin/env bash
# Checks what scripts/demo.sh --pictures wrote: each picture a valid PNG of the size
# the demo composes it to. Pixels are not compared, since fonts and Wine's drawing
# may vary. Usage: check_pictures.sh <folder>
set -uo pipefail
dir=$1
failed=0
for expected in "demo.png PNG 1936x580" "error-box.png PNG 720x280"; do
    read -r file format size <<<"$expected"
    got=$(identify -format '%m %wx%h' "$dir/$file" 2>/dev/null)
    if [ "$got" = "$format $size" ]; then
        echo "$file: $got"
    else
        echo "FAIL: $file is '${got:-not a picture}', not $format $size"
        failed=1
    fi
done
exit $failed

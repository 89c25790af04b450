#!/bin/sh
# Stands in for a test whose tools this machine lacks: says which, and exits 77, which ctest
# reports as a skip. tools/setup test installs them.
# Usage: skip.sh TOOLS
echo "SKIP: $1 missing (tools/setup test installs them)"
exit 77

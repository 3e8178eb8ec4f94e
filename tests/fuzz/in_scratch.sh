#!/bin/sh
# Runs a command in a fresh scratch folder named by CORVALE_FUZZ_SCRATCH (memory-backed where the
# system has one) and removes the folder afterwards, also when the command crashed: a fuzz target
# that aborts cannot clean up after itself. Exits with the command's status.
#   in_scratch.sh <command> [arguments...]
set -u
parent=/dev/shm
if [ ! -d "$parent" ] || [ ! -w "$parent" ]; then parent=${TMPDIR:-/tmp}; fi
scratch=$(mktemp -d "$parent/corvale-fuzz-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
CORVALE_FUZZ_SCRATCH=$scratch "$@"

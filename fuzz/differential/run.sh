#!/usr/bin/env bash
# Differential test of the formula engine: the engine of this working tree, as
# it is on disk, against the engine of a git revision of the same repository,
# on generated formulas and element settings.
#
#   fuzz/differential/run.sh [REV] [COUNT] [SEED] [driver options...]
#   fuzz/differential/run.sh --backends [COUNT] [SEED] [driver options...]
#   fuzz/differential/run.sh --onepass [COUNT] [SEED] [driver options...]
#     REV    reference revision (default HEAD)
#     --backends  compare the two extended arithmetic backends of the working
#                 tree instead: reference portable, candidate x87 (x86 only)
#     --onepass   compare the working tree's engine with the same engine in which
#                 the one-pass evaluator (onepass/) takes the place of the
#                 compiler and the machine
#     COUNT  number of cases (default 300000)
#     SEED   generator seed (default 1)
#   driver options: --case N (run case N alone and print it), --print N,
#                   --report N (mismatches shown, default 20), --no-log,
#                   --formula F (one formula in a fixed setting; repeatable)
#   SAN=1 fuzz/differential/run.sh ...   builds and runs under ASan and UBSan
#
# The engine is src/values, src/links and src/mathparse. The reference's
# source is exported with git archive into build-diff/source/<commit>; all
# objects go under build-diff/. Exit status 0 when every case agrees, 1 on
# any mismatch, 2 on a build, usage or driver failure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fail() {
  echo "run.sh: $*" >&2
  exit 2
}
root="$(git -C "$here" rev-parse --show-toplevel 2>/dev/null)" || fail "$here is not inside a git working tree"

backends=0
onepass=0
if [ "${1:-}" = "--backends" ]; then
  backends=1
  shift
elif [ "${1:-}" = "--onepass" ]; then
  onepass=1
  shift
fi
# Positional arguments up to the first driver option.
positional=()
max_positional=$((3 - backends - onepass))
while [ $# -gt 0 ] && [ ${#positional[@]} -lt $max_positional ] && [ "${1#-}" = "$1" ]; do
  positional+=("$1")
  shift
done
if [ "$backends" = 1 ] || [ "$onepass" = 1 ]; then
  positional=(HEAD "${positional[@]}")
fi
rev="${positional[0]:-HEAD}"
count="${positional[1]:-300000}"
seed="${positional[2]:-1}"
[[ "$count" =~ ^[0-9]+$ ]] || fail "COUNT must be a number, not '$count'"
[[ "$seed" =~ ^[0-9]+$ ]] || fail "SEED must be a number, not '$seed'"
commit="$(git -C "$root" rev-parse --verify --quiet "$rev^{commit}")" || fail "'$rev' names no commit of $root"
short="${commit:0:12}"
command -v make >/dev/null || fail "make is not installed"

# What the harness includes from the engine, and the lists of its sources.
needed=(src/mathparse/MathParse.h src/links/EventLink.h src/links/MessageBox.h src/values/TData.h
        src/values/CMakeLists.txt src/links/CMakeLists.txt src/mathparse/CMakeLists.txt)
for f in "${needed[@]}"; do
  git -C "$root" cat-file -e "$commit:$f" 2>/dev/null ||
    fail "revision $rev ($short) has no $f, which the harness needs; choose a later reference"
  [ -f "$root/$f" ] || fail "the working tree has no $f, which the harness needs"
done

build="$root/build-diff"
refsrc="$build/source/$commit"
ref_defs=""
ref_exclude=""
ref_extra=""
if [ "$onepass" = 1 ]; then
  refsrc="$root"
  ref_exclude="mathparse/Compiler.cpp mathparse/Machine.cpp"
  ref_extra="onepass/OnePassEvaluator.cpp"
elif [ "$backends" = 1 ]; then
  case "$(uname -m)" in
    x86_64 | i?86) ;;
    *) fail "--backends compares with the x87 backend, which needs an x86 processor" ;;
  esac
  refsrc="$root"
  ref_defs="-DVELMORA_EXTENDED_PORTABLE=1"
elif [ ! -d "$refsrc/src" ]; then
  rm -rf "$refsrc.part"
  mkdir -p "$refsrc.part"
  git -C "$root" archive "$commit" src | tar -x -C "$refsrc.part"
  mv "$refsrc.part" "$refsrc"
fi

san="${SAN:-0}"
variant="$build/$([ "$san" = 1 ] && echo san || echo plain)"
bin="$variant/driver-$short"
ref_obj="$variant/ref-$short"
if [ "$backends" = 1 ]; then
  bin="$variant/driver-backends"
  ref_obj="$variant/portable"
elif [ "$onepass" = 1 ]; then
  bin="$variant/driver-onepass"
  ref_obj="$variant/onepass"
fi
build_step() {
  make -s -j"$(nproc)" -f "$here/Makefile" HARNESS="$here" REF_TREE="$refsrc" WORK_TREE="$root" SAN="$san" \
    REF_OBJ="$ref_obj" REF_DEFS="$ref_defs" REF_EXCLUDE="$ref_exclude" REF_EXTRA="$ref_extra" WORK_OBJ="$variant/work" BIN="$bin" "$@"
}
missing="$(build_step missing-sources)" || fail "make failed"
if [ -n "$missing" ]; then
  echo "$missing" >&2
  fail "the sources above are named in a CMakeLists.txt but missing, so the engine of $rev ($short)" \
    "or of the working tree cannot be built"
fi
build_step reference-side ||
  fail "EngineSide.h does not compile against the engine interface of $rev ($short):" \
    "that revision lacks parts of MathParse.h, the links or the value record that the harness uses (errors above)"
build_step candidate-side ||
  fail "EngineSide.h does not compile against the working tree's engine interface (errors above);" \
    "the harness needs to follow the change"
build_step objects || fail "compiling the engines or the driver failed (errors above)"

# -Dvelmora=velmora_ref keeps the two engines apart only if every name they
# define lies in namespace velmora. A name defined by both sides outside it
# would be linked once and used by both, so that one engine would run the
# other's code unnoticed. Names of the C++ library and of the harness itself
# are alike on both sides and may be shared.
{ read -r ref_objs; read -r work_objs; } < <(build_step list-objects)
defined() {
  # shellcheck disable=SC2086 # one object path per word
  nm -g --defined-only $1 | awk 'NF == 3 { print $3 }' | sort -u
}
shared="$(comm -12 <(defined "$ref_objs") <(defined "$work_objs") |
  grep -Ev '^(_Z(Z|GVZ|T[VIS])?(NK?)?(St|9__gnu_cxx)|_ZNK?8diffcase|DW\.ref\.)' || true)"
if [ -n "$shared" ]; then
  echo "$shared" | c++filt | head -n 20 >&2
  fail "the reference $rev ($short) and the working tree both define the names above outside namespace velmora," \
    "so the two engines cannot be told apart in one program"
fi
build_step || fail "linking the driver failed (errors above)"

changed="$(git -C "$root" status --porcelain -- src | wc -l)"
driver_args=()
if [ "$onepass" = 1 ]; then
  echo "candidate: working tree $root, the formula compiled and run by the machine"
  echo "reference: the same tree with the one-pass evaluator of fuzz/differential/onepass"
elif [ "$backends" = 1 ]; then
  echo "candidate: working tree $root with the x87 backend ($changed changed paths in src/ against HEAD)"
  echo "reference: the same tree with the portable backend"
  driver_args+=(--backends)
else
  echo "candidate: working tree $root ($changed changed paths in src/ against HEAD)"
  echo "reference: $rev ($short)"
fi
set +e
ASAN_OPTIONS="detect_leaks=1:exitcode=70${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  UBSAN_OPTIONS="print_stacktrace=1:exitcode=70${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" \
  "$bin" "$count" "$seed" ${driver_args[@]+"${driver_args[@]}"} "$@"
status=$?
set -e
case "$status" in
  0 | 1) exit "$status" ;;
  *) fail "the driver stopped with status $status: a crash, a sanitizer report or a bad option (see above)" ;;
esac

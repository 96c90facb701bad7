#!/usr/bin/env bash
# velmarro-convert on the disks players carry to Windows, each a loop image
# mounted as Linux users mount them: exFAT through exfat-fuse, FAT through
# fusefat, NTFS through ntfs-3g, and FAT through the kernel's vfat where the
# kernel has it. Needs root, /dev/fuse and loop devices; skips without them.
#   tests/cli/disk_filesystems.sh PROGRAM
set -uo pipefail

convert=$(realpath "$1")
work=$(mktemp -d)
failures=0
cleanup_steps=()

cleanup() {
  for ((i = ${#cleanup_steps[@]} - 1; i >= 0; i--)); do eval "${cleanup_steps[i]}" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

skip() {
  echo "SKIP: $*"
  exit 0
}
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

[[ $(id -u) == 0 ]] || skip "mounting the disk images needs root"
[[ -c /dev/fuse && -w /dev/fuse ]] || skip "no /dev/fuse here"
losetup -f >/dev/null 2>&1 || skip "no free loop device here"

cd "$work" || exit 1
game_line() { printf '%s,0,Wed,%s,AL,1,%s,AL,1,%s,%s\n' "$@"; }
mkdir logs
game_line 20190320 SEA OAK 9 7 > logs/GL2019.TXT
game_line 20180329 NYA BOS 3 4 > logs/gl2019.txt
schedule_2019='1,"03/20/2019",0,"SEA","OAK",2,0'

# Mounts an 8 MiB image of kind $1 at disk-$1; prints nothing.
mount_disk() {
  local kind=$1 image=$work/$1.img dir=$work/disk-$1
  mkdir "$dir" && truncate -s 8M "$image"
  case $kind in
    exfat)
      mkfs.exfat "$image" >/dev/null 2>&1 || return 1
      local loop
      loop=$(losetup -f --show "$image") || return 1
      cleanup_steps+=("losetup -d $loop")
      mount.exfat-fuse "$loop" "$dir" >/dev/null 2>&1 || return 1 ;;
    fat)
      mkfs.vfat "$image" >/dev/null || return 1
      fusefat -o rw+ "$image" "$dir" >/dev/null 2>&1 || return 1 ;;
    ntfs)
      mkntfs -F -q -f "$image" >/dev/null 2>&1 || return 1
      ntfs-3g "$image" "$dir" || return 1 ;;
    vfat)
      mkfs.vfat "$image" >/dev/null || return 1
      mount -o loop -t vfat "$image" "$dir" 2>/dev/null || return 1 ;;
  esac
  cleanup_steps+=("umount -l '$dir'")
}

# Whether the disk finds a file under another case of its name.
folds_case() {
  touch "$1/Fold" && [[ -e $1/fOLD ]]
  local folds=$?
  rm -f "$1/Fold"
  return $folds
}

# The names in a folder, dot-names included, on one line.
names_in() { (cd "$1" && ls -A | tr '\n' ' '); }

check_case_pairs() {
  local disk=$1 out=$1/pair
  "$convert" -o "$out" logs/GL2019.TXT logs/gl2019.txt 2> err
  [[ $? == 1 ]] || fail "$disk: a case pair exits 1"
  grep -q "will not write $out/gl2019.csv: its name differs only in case" err ||
    fail "$disk: a case pair is refused: $(cat err)"
  [[ $(names_in "$out") == "GL2019.csv " ]] || fail "$disk: a case pair wrote $(names_in "$out")"
  [[ $(tr -d '\r' < "$out/GL2019.csv") == "$schedule_2019" ]] || fail "$disk: the first of a pair"
  # Again, with the schedule there.
  "$convert" -o "$out" logs/GL2019.TXT logs/gl2019.txt 2> err
  [[ $? == 1 ]] || fail "$disk: a case pair with the file there exits 1"
  [[ $(names_in "$out") == "GL2019.csv " ]] || fail "$disk: again, it wrote $(names_in "$out")"
  [[ $(tr -d '\r' < "$out/GL2019.csv") == "$schedule_2019" ]] || fail "$disk: again, the first"

  # A schedule that is the game log by another case, where the disk folds it:
  # of its name, of its folder's name (numbered anew for each spelling) or
  # of both.
  folds_case "$disk" || return 0
  mkdir "$disk/logs" && cp logs/GL2019.TXT "$disk/logs/"
  local schedule
  for schedule in logs/gl2019.TXT LOGS/GL2019.TXT Logs/gl2019.txt; do
    "$convert" "$disk/logs/GL2019.TXT" "$disk/$schedule" 2> err
    grep -q "will not write $disk/$schedule: it is one of the game logs" err ||
      fail "$disk: the game log as $schedule is refused: $(cat err)"
    cmp -s logs/GL2019.TXT "$disk/logs/GL2019.TXT" || fail "$disk: the game log as $schedule was written"
  done
}

check_replacement() {
  local disk=$1
  echo old > "$disk/S.csv"
  "$convert" logs/GL2019.TXT "$disk/S.csv" 2> err || fail "$disk: a replacement: $(cat err)"
  [[ $(tr -d '\r' < "$disk/S.csv") == "$schedule_2019" ]] || fail "$disk: the replaced schedule"
  # Where the disk folds case, a schedule there under another case is the one
  # replaced, and keeps its spelling.
  folds_case "$disk" || return 0
  mkdir "$disk/other-case" && echo old > "$disk/other-case/gl2019.csv"
  "$convert" -o "$disk/other-case" logs/GL2019.TXT 2> err || fail "$disk: another case: $(cat err)"
  [[ $(names_in "$disk/other-case") == "gl2019.csv " ]] ||
    fail "$disk: another case left $(names_in "$disk/other-case")"
  [[ $(tr -d '\r' < "$disk/other-case/gl2019.csv") == "$schedule_2019" ]] ||
    fail "$disk: the schedule under another case"
}

# A run held by a FIFO as its game log has its new file beside the
# schedule; another run into that folder leaves it; once the held run is
# killed, the next run removes it.
check_left_new_files() {
  local disk=$1 folder=$1/kill
  mkdir "$folder" && echo old > "$folder/S.csv"
  rm -f fifo && mkfifo fifo
  "$convert" fifo "$folder/S.csv" 2>/dev/null &
  local held=$!
  exec 3> fifo
  cat logs/GL2019.TXT >&3
  for _ in {1..50}; do [[ $(names_in "$folder") == .velmarro-* ]] && break; sleep 0.1; done
  [[ $(names_in "$folder") == .velmarro-* ]] || fail "$disk: no new file while held"
  local live
  live=$(cd "$folder" && ls -A | grep '^\.velmarro-')
  "$convert" logs/GL2019.TXT "$folder/T.csv" 2> err || fail "$disk: a run beside: $(cat err)"
  [[ -e $folder/$live ]] || fail "$disk: a live run's new file was removed"
  kill -9 "$held"
  exec 3>&-
  wait "$held" 2>/dev/null
  "$convert" logs/GL2019.TXT "$folder/T.csv" 2> err || fail "$disk: the next run: $(cat err)"
  [[ $(names_in "$folder") == "S.csv T.csv " ]] ||
    fail "$disk: left behind after the next run: $(names_in "$folder")"
  [[ $(cat "$folder/S.csv") == old ]] || fail "$disk: the killed run's schedule"
}

# Expects the run of "$@" to fail with the stderr $expected.
expect_words() {
  local what=$1
  shift
  "$@" 2> err
  local status=$?
  [[ $status == 1 ]] || fail "$what: status $status"
  [[ $(cat err) == "$expected" ]] || fail "$what: said '$(cat err)', not '$expected'"
}

check_refused_name() {
  local disk=$1
  expected="velmarro-convert: cannot write $disk/a:b.csv: the name is not allowed on that disk (error 75)
velmarro-convert: no $disk/a:b.csv was written"
  expect_words "$disk: a colon in the name" "$convert" logs/GL2019.TXT "$disk/a:b.csv"
  expected="velmarro-convert: cannot make the folder $disk/a:b: the name is not allowed on that disk (error 75)"
  expect_words "$disk: a colon in the -o folder's name" "$convert" -o "$disk/a:b" logs/GL2019.TXT
}

# A schedule another run is replacing is in use under every case of its name
# where the disk folds case, as under its own: runs that replaced one file
# at once under two spellings brought exfat-fuse down.
check_held_under_other_case() {
  local disk=$1 folder=$1/held
  folds_case "$disk" || return 0
  mkdir "$folder" && echo old > "$folder/Held.csv"
  rm -f fifo && mkfifo fifo
  "$convert" fifo "$folder/Held.csv" 2>/dev/null &
  local held=$!
  exec 3> fifo
  cat logs/GL2019.TXT >&3
  for _ in {1..50}; do [[ $(names_in "$folder") == *.velmarro-* ]] && break; sleep 0.1; done
  expected="velmarro-convert: cannot write $folder/held.csv: the file is in use or access is denied (error 70)
velmarro-convert: $folder/held.csv is left as it was"
  expect_words "$disk: a schedule held under another case" "$convert" logs/GL2019.TXT "$folder/held.csv"
  exec 3>&-
  wait "$held" || fail "$disk: the run that held the schedule failed"
  [[ $(tr -d '\r' < "$folder/Held.csv") == "$schedule_2019" ]] || fail "$disk: the held schedule"
}

# A full disk: the schedule is left as it was, and the words say why.
check_full_disk() {
  local disk=$1
  echo old > "$disk/full.csv"
  dd if=/dev/zero of="$disk/filler" bs=64k 2>/dev/null
  for _ in {1..8}; do game_line 20190320 SEA OAK 9 7; done > big.TXT
  for _ in {1..13}; do cat big.TXT big.TXT > bigger.TXT && mv bigger.TXT big.TXT; done
  expected="velmarro-convert: cannot write $disk/full.csv: the disk is full (error 61)
velmarro-convert: $disk/full.csv is left as it was"
  expect_words "$disk: a full disk" "$convert" big.TXT "$disk/full.csv"
  [[ $(cat "$disk/full.csv") == old ]] || fail "$disk: a full disk changed the schedule"
  rm -f "$disk/filler" "$disk/full.csv"
}

for kind in exfat fat ntfs vfat; do
  if ! mount_disk "$kind"; then
    [[ $kind == vfat ]] && echo "SKIP: the kernel mounts no vfat here" && continue
    fail "$kind: could not be mounted"
    continue
  fi
  disk=$work/disk-$kind
  echo "== $kind"
  check_case_pairs "$disk"
  check_replacement "$disk"
  check_left_new_files "$disk"
  [[ $kind == ntfs ]] || check_refused_name "$disk"
  check_held_under_other_case "$disk"
  check_full_disk "$disk"
done

# A disk with no room for one more file: the new file cannot be made.
mkdir full
if mount -t tmpfs -o size=1M,nr_inodes=3 tmpfs full 2>/dev/null; then
  cleanup_steps+=("umount -l '$work/full'")
  echo old > full/S.csv
  while touch "full/$RANDOM" 2>/dev/null; do :; done
  expected="velmarro-convert: cannot write full/S.csv: the disk is full (error 61)
velmarro-convert: full/S.csv is left as it was"
  expect_words "no room for the new file" "$convert" logs/GL2019.TXT full/S.csv
else
  echo "SKIP: no tmpfs may be mounted here"
fi

# A read-only remount (a bind mount of a folder made read-only).
mkdir rw ro && echo old > rw/S.csv
if mount --bind rw ro 2>/dev/null && mount -o remount,bind,ro ro 2>/dev/null; then
  cleanup_steps+=("umount -l '$work/ro'")
  expected="velmarro-convert: cannot write ro/S.csv: the file is in use or access is denied (error 70)
velmarro-convert: ro/S.csv is left as it was"
  expect_words "a read-only remount" "$convert" logs/GL2019.TXT ro/S.csv
  expected="velmarro-convert: cannot write ro/N.csv: the file is in use or access is denied (error 70)
velmarro-convert: no ro/N.csv was written"
  expect_words "a new schedule on a read-only remount" "$convert" logs/GL2019.TXT ro/N.csv
else
  echo "SKIP: no read-only bind mount here"
fi

# A disk whose FUSE driver ended.
mkdir gone && truncate -s 8M gone.img && mkfs.vfat gone.img >/dev/null
fusefat -f -o rw+ gone.img gone >/dev/null 2>&1 &
driver=$!
disown "$driver"
cleanup_steps+=("umount -l '$work/gone'")
for _ in {1..50}; do mountpoint -q gone && break; sleep 0.1; done
kill -9 "$driver"
while kill -0 "$driver" 2>/dev/null; do sleep 0.1; done
expected="velmarro-convert: cannot write gone/S.csv: the disk is not connected (error 71)
velmarro-convert: no gone/S.csv was written"
expect_words "a disk whose driver ended" "$convert" logs/GL2019.TXT gone/S.csv

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "all passed"

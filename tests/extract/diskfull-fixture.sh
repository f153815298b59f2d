#!/bin/sh
# diskfull-fixture.sh setup|cleanup PREFIX DIR
#
# setup: mounts a 2 MB tmpfs on DIR/mnt and maps it as drive Q: of the Wine
#        prefix (a symlink in dosdevices), then writes "ok Q:" to DIR/status.
#        Where mounting is not permitted it writes "skip: <reason>" instead
#        and succeeds, so the test that needs the full disk skips.
# cleanup: removes the drive and unmounts.
set -u
action=$1
prefix=$2
dir=$3
drive=$prefix/dosdevices/q:

cleanup() {
    [ -L "$drive" ] && rm -f "$drive"
    if mountpoint -q "$dir/mnt" 2>/dev/null; then
        umount "$dir/mnt" || true
    fi
}

case $action in
setup)
    cleanup
    mkdir -p "$dir/mnt"
    if ! err=$(mount -t tmpfs -o size=2m tmpfs "$dir/mnt" 2>&1); then
        echo "skip: mount not permitted ($err)" >"$dir/status"
        exit 0
    fi
    if [ ! -d "$prefix/dosdevices" ] || [ -e "$drive" ]; then
        umount "$dir/mnt"
        echo "skip: drive Q: not free in $prefix" >"$dir/status"
        exit 0
    fi
    ln -s "$dir/mnt" "$drive"
    echo "ok Q:" >"$dir/status"
    ;;
cleanup)
    mkdir -p "$dir"
    cleanup
    echo "skip: fixture cleaned up" >"$dir/status"
    ;;
*)
    echo "usage: $0 setup|cleanup PREFIX DIR" >&2
    exit 2
    ;;
esac

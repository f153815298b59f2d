#!/bin/sh
# diskfull-fixture.sh setup|cleanup PREFIX DIR
#
# setup: mounts a 2 MB tmpfs on DIR/mnt and maps it as drive Q: of the Wine
#        prefix (a symlink in dosdevices), then writes "ok Q:" to DIR/status.
#        Where mounting is not permitted (not root) it writes
#        "skip: <reason>" instead and succeeds, so the test that needs the
#        full disk skips. Root may mount: there a failed mount or a taken
#        drive letter writes "fail: <reason>" and fails the fixture, so the
#        tests that need the full disk fail instead of skipping.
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

# Records why there is no full disk: a skip for an unprivileged user, a
# failure for root, who can mount.
no_disk() {
    if [ "$(id -u)" = 0 ]; then
        echo "fail: $1" >"$dir/status"
        echo "disk-full fixture: $1" >&2
        exit 1
    fi
    echo "skip: $1" >"$dir/status"
    exit 0
}

case $action in
setup)
    cleanup
    mkdir -p "$dir/mnt"
    if ! err=$(mount -t tmpfs -o size=2m tmpfs "$dir/mnt" 2>&1); then
        no_disk "mount not permitted ($err)"
    fi
    if [ ! -d "$prefix/dosdevices" ] || [ -e "$drive" ]; then
        umount "$dir/mnt"
        no_disk "drive Q: not free in $prefix"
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

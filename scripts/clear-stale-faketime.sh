#!/usr/bin/env bash
# The clock library the tests preload (libfaketime) names a shared-memory segment and a
# semaphore after each process and removes them at exit; a process killed by a test
# leaves them behind, and a later process that gets the same number fails to start.
# Removes those of processes that no longer run.
shopt -s nullglob
for f in /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*; do
  pid=${f##*_}
  [[ $pid =~ ^[0-9]+$ ]] || continue
  [ -d "/proc/$pid" ] || rm -f "$f"
done
exit 0

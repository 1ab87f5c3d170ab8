#!/bin/sh
# One visit of a telnet caller, started by inetd with the connection on stdin and stdout.
# The door folder is share/zorbelin/door copied to /var/lib/zorbelin/door and owned by
# the user inetd runs this as. The sysop's lines (the door's stderr) go to stderr.log
# there, not down the caller's connection; the visit log is zorbeln.log beside it.
# Rotate stderr.log with zorbeln.log (zorbelin.logrotate): it is opened per visit too.
# Words after the wrapper's name on the inetd line are more switches for the door
# (/R: plain lines for callers with screen readers).
cd /var/lib/zorbelin/door || exit 1
exec /usr/local/bin/zorbelin /D1 /C1 /T60 /Ptelnet:0 Vieras "$@" 2>>/var/lib/zorbelin/door/stderr.log

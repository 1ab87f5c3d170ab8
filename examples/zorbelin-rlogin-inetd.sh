#!/bin/sh
# One visit of a caller from another board, started by inetd with the rlogin connection
# on stdin and stdout. The door folder is share/zorbelin/door copied to
# /var/lib/zorbelin/door and owned by the user inetd runs this as; zorbeln.brd there lists
# the boards that may connect. The sysop's lines (the door's stderr) go to stderr.log
# there, not down the caller's connection; the visit log is zorbeln.log beside it.
cd /var/lib/zorbelin/door || exit 1
exec /usr/local/bin/zorbelin /Prlogin:0 2>>/var/lib/zorbelin/door/stderr.log

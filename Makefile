# Shortcuts for the two everyday commands (scripts/play.sh and scripts/test.sh).
.PHONY: play test clean

play:
	scripts/play.sh

test:
	scripts/test.sh

clean:
	rm -rf build play

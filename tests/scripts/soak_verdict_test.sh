#!/usr/bin/env bash
# scripts/soak-verdict over the logs of a soak's run folder, one case a row: a run in which
# every ping the stand-in sent was received and recorded passes; each way pings go missing
# (dropped by the stand-in on a full link, not made while the program read nothing, not
# received, lost before the recorder, lost to a record error, not recorded), a program that
# did not end cleanly, no pings at all and a missing report each fail with their reason. The
# fixture's lines are the programs' own closing lines; the memory samples fall 12 MiB a minute
# from the end of the first minute, after a first sample far below them, so a growth taken
# between two samples would read as a rise where the fit must say -12. Then ten-minute runs of
# other shapes of memory: a heap that grows for five minutes and then holds, a leak all along
# and a leak from the middle on; the fit from where the heap settled must tell the first from
# the other two.
#   tests/scripts/soak_verdict_test.sh PATH/TO/scripts/soak-verdict
set -uo pipefail

verdict="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A clean two-minute run: 4 subsystems, a ping a millisecond each.
clean="$work/clean-run"
mkdir -p "$clean"
fixture() {
  local run="$1"
  cat >"$run/standin.log" <<'EOF'
sonar-standin: command port 41000, data port 41001
sonar-standin: subsystem 0: 119000 pings sent (119000 messages, 3801 from the ring), 0 dropped (data link full), 0 not made (the program read nothing), 0 waits for room (as fast as the link takes)
sonar-standin: subsystem 20: 119000 pings sent (238000 messages, 3790 from the ring), 0 dropped (data link full), 0 not made (the program read nothing), 0 waits for room (as fast as the link takes)
sonar-standin: subsystem 21: 119000 pings sent (238000 messages, 3790 from the ring), 0 dropped (data link full), 0 not made (the program read nothing), 0 waits for room (as fast as the link takes)
sonar-standin: subsystem 22: 119000 pings sent (238000 messages, 3790 from the ring), 0 dropped (data link full), 0 not made (the program read nothing), 0 waits for room (as fast as the link takes)
sonar-standin: 476000 pings sent (833000 messages, 23800000000 bytes), 0 dropped, 0 not made
sonar-standin: pinged more than 20 ms late 2 times, the latest 31 ms late
EOF
  cat >"$run/quorvane.log" <<'EOF'
quorvane: 476000 pings received from the sonar (subsystem 0: 119000, 20: 119000, 21: 119000, 22: 119000) in 833000 messages, 0 pings played back in 0 messages, 35000 waterfall lines shown
quorvane: 476000 pings carried a position, the last at 50.100000 N, 1.200000 W
quorvane: 476000 pings recorded, 0 not recorded: 0 before recording started, 0 while recording was stopped, 0 of kinds no file takes, 0 lost to a record error; recording was stopped at the exit; of the pings received, 0 lost between the sonar input and the recorder
quorvane: the last record set: /tmp/run/a.okd
EOF
  cat >"$run/gnss.log" <<'EOF'
gnss-standin: serial port /dev/pts/9 (link /tmp/run/tty0)
gnss-standin: 3600 sentences written (1200 fixes), 12 thrown away unread
EOF
  echo 0 >"$run/quorvane.status"
  echo 119.0 >"$run/offer.seconds"
  echo 1000 200 >"$run/offer.asked"
  awk 'BEGIN { print 0, 400 * 1024; for (t = 5; t <= 120; t += 5) print t, (t < 60 ? 900 : 1000 - t / 5) * 1024 }' >"$run/rss.txt"
}
fixture "$clean"

# name | sed over standin.log | sed over quorvane.log | other change | exit | text the output must hold
cases=(
  "clean|||:|0|soak: passed"
  "stand-in's own delay shown|||:|0|sonar-standin: pinged more than 20 ms late 2 times, the latest 31 ms late"
  "stand-in dropped|s/subsystem 21: 119000 pings sent (\(.*\)), 0 dropped/subsystem 21: 61000 pings sent (\1), 58000 dropped/||:|1|the stand-in dropped 58000 of the 119000 pings of subsystem 21"
  "stand-in did not make|s/subsystem 0: 119000 pings sent (\(.*\)), 0 not made/subsystem 0: 118000 pings sent (\1), 1000 not made/||:|1|the stand-in could not offer 1000 pings of subsystem 0"
  "received fewer than sent||s/22: 119000)/22: 118999)/|:|1|quorvane received 118999 pings of subsystem 22; the stand-in sent 119000"
  "received a subsystem not sent||s/22: 119000)/22: 119000, 40: 5)/|:|1|quorvane received 5 pings of subsystem 40, which the stand-in did not send"
  "lost before the recorder||s/476000 pings recorded/475990 pings recorded/;s/0 lost between/10 lost between/|:|1|quorvane lost 10 pings between the sonar input and the recorder"
  "lost to a record error||s/476000 pings recorded, 0 not recorded/475000 pings recorded, 1000 not recorded/;s/0 lost to a record error/1000 lost to a record error/|:|1|quorvane lost 1000 pings to a record error"
  "not recorded before recording started||s/476000 pings recorded, 0 not recorded: 0 before/475900 pings recorded, 100 not recorded: 100 before/|:|1|quorvane recorded 475900 of the 476000 pings it received"
  "recorder counted more||s/of the pings received, 0 lost between the sonar input and the recorder/the recorder counted 3 pings more than were received/|:|1|quorvane's recorder counted 3 pings more than it received"
  "ended with a status|||echo 134 >\"\$run/quorvane.status\"|1|quorvane ended with status 134"
  "no pings||s/ (subsystem [^)]*)//|: >\"\$run/standin.log\"; echo 'sonar-standin: 0 pings sent (0 messages, 0 bytes), 0 dropped, 0 not made' >\"\$run/standin.log\"|1|the stand-in sent no pings"
  "no closing report|||: >\"\$run/quorvane.log\"|1|quorvane's closing report is missing"
  "no stand-in counts|||: >\"\$run/standin.log\"|1|the sonar stand-in's closing counts are missing"
  "no memory samples|||: >\"\$run/rss.txt\"|1|no memory samples"
)

failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r name standin_edit quorvane_edit other want text <<<"$row"
  run="$work/${name// /-}"
  cp -r "$clean" "$run"
  [ -z "$standin_edit" ] || sed -i "$standin_edit" "$run/standin.log"
  [ -z "$quorvane_edit" ] || sed -i "$quorvane_edit" "$run/quorvane.log"
  eval "$other"
  out=$(bash "$verdict" "$run" 2>&1)
  got=$?
  if [ "$got" != "$want" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAIL: $name: exit $got (want $want), output lacks \"$text\":"
    sed 's/^/    /' <<<"$out"
    failures=$((failures + 1))
  fi
  # A run that fails says so, and one that passes does not.
  if [ "$want" = 0 ] && [[ "$out" == *FAILED* ]]; then echo "FAIL: $name: a passing run printed FAILED"; failures=$((failures + 1)); fi
  if [ "$want" != 0 ] && [[ "$out" != *$'\n'"soak: FAILED"$'\n'* ]]; then echo "FAIL: $name: a failing run did not print FAILED"; failures=$((failures + 1)); fi
done

# The growth is the fitted slope of the samples from the end of the first minute, not the
# difference of two samples; the samples it is fitted from are printed with it.
run="$work/growth"
cp -r "$clean" "$run"
out=$(bash "$verdict" "$run" 2>&1)
for text in "memory growth since the heap settled (60 s): -12.000 MiB a minute (least squares over the 13 samples from 60 s to 120 s" \
            "samples (s MiB):  60 988.0  65 987.0" \
            "memory growth since the rings filled: -12.000 MiB a minute (least squares over the 13 samples from 60 s to 120 s" \
            "memory growth over the last half: -12.000 MiB a minute (least squares over the 13 samples from 60 s to 120 s" \
            "the stand-in sent 476000 pings (833000 messages, 23.8 GB) in 119 s: 200.0 MB/s taken" \
            "the stand-in offered 1000 pings a second a subsystem of the 1000 asked (100%, about 200 of the 200 MB/s asked)"; do
  [[ "$out" == *"$text"* ]] || { echo "FAIL: growth: output lacks \"$text\":"; sed 's/^/    /' <<<"$out"; failures=$((failures + 1)); }
done

# Ten-minute runs, a sample every five seconds: MiB at t seconds | the second the heap must be
# found settled at, from and to | the growth since then, MiB a minute, from and to | the growth
# since the rings filled, from and to.
shapes=(
  "grows for five minutes then holds|t < 300 ? 900 + t / 60 * 5 : 925|200|300|-0.1|0.1|1.5|3"
  "leaks all along|900 + t / 60 * 2|60|60|1.99|2.01|1.99|2.01"
  "leaks from the middle on|t < 300 ? 900 : 900 + (t - 300) / 60 * 3|60|300|2.7|3.01|1|2.5"
)
for row in "${shapes[@]}"; do
  IFS='|' read -r name curve settledFrom settledTo slopeFrom slopeTo filledFrom filledTo <<<"$row"
  run="$work/memory-${name// /-}"
  cp -r "$clean" "$run"
  awk "BEGIN { for (t = 5; t <= 600; t += 5) print t, ($curve) * 1024 }" >"$run/rss.txt"
  out=$(bash "$verdict" "$run" 2>&1)
  settled=$(sed -n 's/^soak: memory growth since the heap settled (\([0-9]*\) s): \([-+][0-9.]*\) MiB a minute.*/\1 \2/p' <<<"$out")
  filled=$(sed -n 's/^soak: memory growth since the rings filled: \([-+][0-9.]*\) MiB a minute.*/\1/p' <<<"$out")
  if ! awk -v s="$settled" -v f="$filled" -v a="$settledFrom" -v b="$settledTo" -v lo="$slopeFrom" -v hi="$slopeTo" \
         -v flo="$filledFrom" -v fhi="$filledTo" \
         'BEGIN { n = split(s, p, " "); exit !(n == 2 && f != "" && p[1] >= a && p[1] <= b && p[2] >= lo && p[2] <= hi && f + 0 >= flo && f + 0 <= fhi) }'; then
    echo "FAIL: memory that $name: settled at $settledFrom-$settledTo s growing $slopeFrom to $slopeTo MiB a minute, and $filledFrom to $filledTo since the rings filled, wanted:"
    sed 's/^/    /' <<<"$out"
    failures=$((failures + 1))
  fi
  [[ "$out" == *"memory growth over the last half: "* ]] || { echo "FAIL: memory that $name: no fit over the last half"; failures=$((failures + 1)); }
done

[ "$failures" -eq 0 ] && echo "soak verdict: ${#cases[@]} cases, the growth fit and ${#shapes[@]} shapes of memory pass"
exit $((failures > 0))

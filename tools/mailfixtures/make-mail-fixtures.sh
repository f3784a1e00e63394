#!/usr/bin/env bash
# Writes the mail fixtures in tests/mail/data/real/: firewall logs made by
# lornet-loggen, then mailed, forwarded, filed into mbox, MH and Maildir
# folders by the mail programs Debian ships (neomutt, mutt, s-nail, GNU
# mailutils, procmail/formail, dovecot, mb2md). Our own mail generator only
# shows the reader mails as we write them; these show what real programs do
# to a log: flowed text, space-stuffing, ">From " escaping, Content-Length,
# CR bytes, quoted-printable and base64 parts, nested forwards.
#
# Nothing goes over a network: every program's "sendmail" is a small script
# that writes the mail to a file, and the mailbox writers write local files.
#
# Usage: tools/mailfixtures/make-mail-fixtures.sh [LOGGEN]
#   LOGGEN  the lornet-loggen binary
#           (default build/release/tools/loggen/lornet-loggen, then
#           build/release/tools/lornet-loggen)
# Installs the programs it needs with apt-get when they are missing. Running
# it again rewrites every fixture; Message-IDs and MIME boundaries are random,
# the dates are pinned with faketime.
set -euo pipefail

cd "$(dirname "$0")/../.."
repo=$PWD
out=tests/mail/data/real

# Host name in Message-IDs, From_ lines and Maildir file names: the same on
# every machine. A private UTS namespace lets us set it without touching the
# machine's own; without one (not root, or no unshare) the real name stays.
if [ -z "${LORNET_MF_NS:-}" ] && [ "$(id -u)" -eq 0 ] && unshare --uts true 2>/dev/null; then
  LORNET_MF_NS=1 exec unshare --uts "$0" "$@"
fi
if [ -n "${LORNET_MF_NS:-}" ]; then
  hostname lornet.example
fi

loggen=${1:-build/release/tools/loggen/lornet-loggen}
if [ ! -x "$loggen" ] && [ -z "${1:-}" ] && [ -x build/release/tools/lornet-loggen ]; then
  loggen=build/release/tools/lornet-loggen
fi
if [ ! -x "$loggen" ]; then
  echo "make-mail-fixtures: no lornet-loggen at $loggen (build it first)" >&2
  exit 1
fi
loggen=$(realpath "$loggen")

# --- programs ---------------------------------------------------------------

need=()
want() { # want FILE PACKAGE: the package when FILE is missing
  [ -e "$1" ] || need+=("$2")
}
want /usr/bin/neomutt neomutt
want /usr/bin/mutt mutt
want /usr/bin/s-nail s-nail
want /usr/bin/mail.mailutils mailutils
want /usr/bin/procmail procmail
want /usr/bin/formail procmail
want /usr/bin/mb2md mb2md
want /usr/lib/dovecot/dovecot-lda dovecot-core
want /usr/bin/faketime faketime
want /usr/bin/tmux tmux
want /etc/mime.types media-types
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${need[*]}"
  $sudo apt-get update -qq
  # No recommends: none of these may bring a mail server along.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    $(printf '%s\n' "${need[@]}" | sort -u) >/dev/null
fi

version() { dpkg-query -W -f='${Version}' "$1"; }

# --- work folder --------------------------------------------------------------

work=$(mktemp -d)
chmod 755 "$work"
tmuxsock="$work/tmux.sock"
cleanup() {
  tmux -S "$tmuxsock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" TZ=UTC LC_ALL=C.UTF-8
unset MAIL MAILRC MBOX NAIL_EXTRA_RC
mkdir -p "$HOME" "$work/bin" "$work/tmp" "$work/folder" "$work/mail"
cd "$work/mail"

# The "sendmail" of every program: the mail on standard input goes to the
# file $MF_OUT, the recipients on the command line are ignored.
sink="$work/bin/sendmail-to-file"
cat >"$sink" <<'EOF'
#!/bin/sh
cat >"$MF_OUT"
EOF
# The "editor" of neomutt and mutt: puts $MF_NOTE (when set) above what the
# mail has so far, as someone typing a short note would.
editor="$work/bin/write-note"
cat >"$editor" <<'EOF'
#!/bin/sh
[ -n "${MF_NOTE:-}" ] || exit 0
{ printf '%s\n' "$MF_NOTE"; cat "$1"; } >"$1.new" && mv "$1.new" "$1"
EOF
chmod 755 "$sink" "$editor"

# Each mail gets its own minute on 12 June 2013, the day after the logs.
minute=0
tick() { # sets $now to the next minute
  minute=$((minute + 1))
  now=$(date -u -d "2013-06-12 08:00:00 UTC + $minute minutes" '+%F %T')
}
timed() {
  tick
  faketime "$now" "$@"
}

fail() {
  echo "make-mail-fixtures: $*" >&2
  exit 1
}

# --- logs ---------------------------------------------------------------------
# Every log keeps the default layout: 3 header lines, records of 3 lines, line 1
# padded to 70 and line 2 to 96 characters, lines 2 and 3 starting with 5 blanks.

"$loggen" --uniform-addresses --lf --seed 11 4 log-a.log
"$loggen" --uniform-addresses --lf --seed 12 5 log-b.log
"$loggen" --uniform-addresses --seed 13 6 log-crlf.log
# Record 2's line 3 "     priority:N, from WAN to ..." becomes "From WAN to ...":
# the message still starts in column 6, and the line now starts with "From ".
"$loggen" --uniform-addresses --lf --seed 14 5 - | sed '9s/^     priority:[0-9]*, from WAN to /From WAN to /' >log-from.log
[ "$(grep -c '^From ' log-from.log)" -eq 1 ] || fail "log-from.log has no 'From ' line"
"$loggen" --uniform-addresses --lf --seed 15 4 - | sed 's/ *$//' >log-stripped.log
"$loggen" --uniform-addresses --lf --seed 16 4 - | fold -s -w 72 >log-fold72.log
"$loggen" --uniform-addresses --lf --seed 17 4 - | unexpand -a >log-tabs.log

# Attachments are named as a firewall would name them.
cp log-a.log firewall.log
cp log-a.log firewall-log.bin
cp log-b.log firewall-b.log
cp log-crlf.log firewall-crlf.log
cp log-from.log firewall-from.log

# --- neomutt and mutt ---------------------------------------------------------

rc_base() { # rc_base FILE [LINES...]
  local file=$1
  shift
  {
    cat <<EOF
set folder="$work/folder"
set spoolfile="$work/folder/inbox"
set tmpdir="$work/tmp"
set sendmail="$sink"
set editor="$editor"
set from="Firewall <firewall@lornet.example>"
set use_from=yes
set hostname="lornet.example"
set charset="utf-8"
set record=""
set signature=""
set sig_dashes=no
set edit_headers=no
set abort_unmodified=no
set fast_reply=yes
set move=no
set mbox_type=mbox
set wait_key=no
set confirmappend=no
set confirmcreate=no
set mime_forward=no
set forward_format="Fwd: %s"
EOF
    printf '%s\n' "$@"
  } >"$file"
}

# mutt_send PROGRAM OUT RCFILE SUBJECT [mutt options...] < BODY: batch mode.
mutt_send() {
  local program=$1 target=$2 rcfile=$3 subject=$4
  shift 4
  MF_OUT="$target" timed "$program" -n -F "$rcfile" -s "$subject" "$@"
  [ -s "$target" ] || fail "$program wrote no mail for $target"
}

# mutt_drive PROGRAM OUT RCFILE MAILBOX KEYS: runs the program on MAILBOX in a
# terminal (tmux) and types KEYS, for what batch mode cannot do (forwarding).
mutt_drive() {
  local program=$1 target=$2 rcfile=$3 mailbox=$4 keys=$5
  local runner="$work/bin/drive"
  rm -f "$target"
  tick
  cat >"$runner" <<EOF
#!/bin/sh
export MF_OUT='$target' MF_NOTE='${MF_NOTE:-}' HOME='$HOME' TZ=UTC
exec faketime '$now' $program -n -F '$rcfile' -f '$mailbox' -e 'push "$keys"'
EOF
  chmod 755 "$runner"
  tmux -S "$tmuxsock" new-session -d -x 132 -y 40 "$runner"
  local tries=0
  while tmux -S "$tmuxsock" has-session 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 150 ]; then
      tmux -S "$tmuxsock" capture-pane -p >&2 || true
      tmux -S "$tmuxsock" kill-server || true
      fail "$program did not finish for $target"
    fi
    sleep 0.2
  done
  [ -s "$target" ] || fail "$program wrote no mail for $target"
}

# to_mbox MBOX EML...: an mbox to open in neomutt, mutt or s-nail.
to_mbox() {
  local box=$1
  shift
  : >"$box"
  for mail in "$@"; do formail <"$mail" >>"$box"; done
}

rc_base rc-plain
rc_base rc-flowed 'set text_flowed=yes'

# Plain single-part mails, the log as the body.
mutt_send mutt mutt-plain.eml rc-plain "Firewall log" admin@lornet.example <log-a.log
mutt_send mutt mutt-plain-from.eml rc-plain "Firewall log" admin@lornet.example <log-from.log

# Format=flowed.
mutt_send neomutt neomutt-flowed.eml rc-flowed "Firewall log" admin@lornet.example <log-a.log
mutt_send mutt mutt-flowed-from.eml rc-flowed "Firewall log" admin@lornet.example <log-from.log
mutt_send neomutt neomutt-flowed-stripped.eml rc-flowed "Firewall log" admin@lornet.example <log-stripped.log

# The log attached.
mutt_send mutt mutt-attach-only.eml rc-plain "Firewall log" -a firewall.log -- admin@lornet.example </dev/null
echo "Hi, the log is attached." >note.txt
mutt_send neomutt neomutt-attach-note.eml rc-plain "Firewall log" -a firewall-b.log -- admin@lornet.example <note.txt
mutt_send neomutt neomutt-attach-octet.eml rc-plain "Firewall log" -a firewall-log.bin -- admin@lornet.example <note.txt
mutt_send mutt mutt-attach-crlf.eml rc-plain "Firewall log" -a firewall-crlf.log -- admin@lornet.example </dev/null

# Hard-wrapped text.
mutt_send mutt mutt-fold72.eml rc-plain "Firewall log" admin@lornet.example <log-fold72.log

# Mutt keeps a copy of what it sends ($record) in an mbox.
rc_base rc-record "set record=\"$work/mutt-record.mbox\""
mutt_send mutt sent-1.eml rc-record "Firewall log" admin@lornet.example <log-a.log
mutt_send mutt sent-2.eml rc-record "Firewall log" admin@lornet.example <log-from.log
mutt_send mutt sent-3.eml rc-record "Firewall log" -a firewall-b.log -- admin@lornet.example <note.txt

# Neomutt's copies into an MH folder (one file per mail) and a Maildir.
rc_base rc-mh 'set mbox_type=MH' "set record=\"$work/neomutt-mh\""
rc_base rc-maildir 'set mbox_type=Maildir' "set record=\"$work/neomutt-maildir\""
# Neomutt files into an MH folder only once it exists: a folder with .mh_sequences.
mkdir -p "$work/neomutt-mh"
touch "$work/neomutt-mh/.mh_sequences"
for rc in rc-mh rc-maildir; do
  mutt_send neomutt sent-1.eml $rc "Firewall log" admin@lornet.example <log-a.log
  mutt_send neomutt sent-2.eml $rc "Firewall log" admin@lornet.example <log-from.log
  mutt_send neomutt sent-3.eml $rc "Firewall log" -a firewall-b.log -- admin@lornet.example <note.txt
done

# Forwards: the admin forwards the firewall's mail to the boss.
rc_base rc-fwd-attach 'set from="Admin <admin@lornet.example>"' 'set mime_forward=yes'
rc_base rc-fwd-inline 'set from="Admin <admin@lornet.example>"' 'set mime_forward=no'
fwd_keys='<forward-message>boss@lornet.example<enter><send-message><quit>'
to_mbox inbox-a.mbox mutt-plain.eml
to_mbox inbox-from.mbox mutt-plain-from.eml
MF_NOTE="" mutt_drive neomutt neomutt-forward-attached.eml rc-fwd-attach inbox-a.mbox "$fwd_keys"
MF_NOTE="Hi, I forward the firewall log below." \
  mutt_drive neomutt neomutt-forward-note.eml rc-fwd-attach inbox-a.mbox "$fwd_keys"
MF_NOTE="Hi, see the log below." \
  mutt_drive mutt mutt-forward-inline.eml rc-fwd-inline inbox-from.mbox "$fwd_keys"
# The boss sends the admin's forward on to the auditor: a forward in a forward.
rc_base rc-fwd-nested 'set from="Boss <boss@lornet.example>"' 'set mime_forward=yes'
to_mbox inbox-fwd.mbox neomutt-forward-note.eml
MF_NOTE="For the audit: the forwarded firewall log." \
  mutt_drive mutt mutt-forward-nested.eml rc-fwd-nested inbox-fwd.mbox \
  '<forward-message>audit@lornet.example<enter><send-message><quit>'

# --- s-nail ------------------------------------------------------------------

snail() { # snail OUT [s-nail options...]: send mode
  local target=$1
  shift
  MF_OUT="$target" timed s-nail -:/ -S mta="$sink" -S hostname=lornet.example \
    -S from="Firewall <firewall@lornet.example>" "$@"
  [ -s "$target" ] || fail "s-nail wrote no mail for $target"
}
snail s-nail-plain.eml -s "Firewall log" admin@lornet.example <log-a.log
snail s-nail-plain-from.eml -s "Firewall log" admin@lornet.example <log-from.log
snail s-nail-tabs.eml -s "Firewall log" admin@lornet.example <log-tabs.log
snail s-nail-attach-only.eml -s "Firewall log" -a firewall-crlf.log admin@lornet.example </dev/null
snail s-nail-attach-from.eml -s "Firewall log" -a firewall-from.log admin@lornet.example <note.txt
# Its copies of what it sends ($record): the second mail as it goes out by
# default, the third with $mime-encoding=8bit, which sends the body as it is.
record=(-S record="$work/s-nail-record.mbox")
snail sent-1.eml "${record[@]}" -s "Firewall log" admin@lornet.example <log-a.log
snail sent-2.eml "${record[@]}" -s "Firewall log" admin@lornet.example <log-from.log
snail sent-3.eml "${record[@]}" -S mime-encoding=8bit -s "Firewall log" admin@lornet.example <log-from.log

# Forwards from s-nail's batch mode, the note typed on standard input. The
# mail forwarded is the first of mutt's own mbox (log-a, with the Status:,
# Content-Length: and Lines: that mutt writes there).
cp "$work/mutt-record.mbox" inbox-mutt.mbox
snail_forward() { # snail_forward OUT NOTE [s-nail options...]
  local target=$1 note=$2
  shift 2
  printf 'forward 1 boss@lornet.example\n%s\n~.\nquit\n' "$note" |
    MF_OUT="$target" timed s-nail -:/ -# -S mta="$sink" -S hostname=lornet.example \
      -S from="Admin <admin@lornet.example>" "$@" -f inbox-mutt.mbox >/dev/null
  [ -s "$target" ] || fail "s-nail wrote no mail for $target"
}
snail_forward s-nail-forward-attached.eml "Hi, the firewall log is attached." -S forward-as-attachment
snail_forward s-nail-forward-inline.eml "Hi, see the log below."

# --- GNU mailutils --------------------------------------------------------------

mu() { # mu OUT [mail options...]
  local target=$1
  shift
  MF_OUT="$target" timed mail.mailutils --no-config -E "set sendmail=sendmail://$sink" \
    -r firewall@lornet.example -a "From: Firewall <firewall@lornet.example>" "$@" 2>/dev/null
  [ -s "$target" ] || fail "mailutils wrote no mail for $target"
}
mu mailutils-plain.eml -s "Firewall log" admin@lornet.example <log-a.log
mu mailutils-attach-base64.eml -s "Firewall log" --content-type=application/octet-stream \
  --encoding=base64 -A firewall-crlf.log admin@lornet.example </dev/null
mu mailutils-attach-qp.eml -s "Firewall log" --content-type=text/plain \
  --encoding=quoted-printable -A firewall.log admin@lornet.example <note.txt
record="set record=$work/mailutils-record.mbox"
mu sent-1.eml -E "$record" -s "Firewall log" admin@lornet.example <log-a.log
mu sent-2.eml -E "$record" -s "Firewall log" admin@lornet.example <log-from.log
mu sent-3.eml -E "$record" -s "Firewall log" -A firewall-b.log admin@lornet.example <note.txt

# --- local delivery into mbox: procmail, formail, dovecot ----------------------
# The same three mails each time: log-a as the body, log-from as the body (its
# "From " line raw), log-b attached below a note.
delivered=(mutt-plain.eml mutt-plain-from.eml neomutt-attach-note.eml)

cat >procmailrc <<EOF
LOGFILE=$work/procmail.log
:0:
$work/procmail.mbox
EOF
# procmail is set-group-id, which makes the loader ignore faketime's library,
# and it clears its environment: a copy without that bit, run with -p (keep
# the environment), takes the pinned date.
cp /usr/bin/procmail "$work/bin/procmail"
for mail in "${delivered[@]}"; do
  # -f: the envelope sender a mail server would pass on, for the From_ line.
  timed "$work/bin/procmail" -p -f firewall@lornet.example -m procmailrc <"$mail"
done

: >"$work/formail.mbox"
for mail in "${delivered[@]}"; do
  timed formail <"$mail" >>"$work/formail.mbox"
done

# dovecot refuses to deliver as root: as root it runs as nobody.
dove="$work/dovecot"
mkdir -p "$dove/mail"
cat >"$dove/dovecot.conf" <<EOF
mail_location = mbox:$dove/mail:INBOX=$dove/inbox
log_path = $dove/dovecot.log
base_dir = $dove/run
state_dir = $dove/state
hostname = lornet.example
ssl = no
# dovecot clears its environment: keep faketime's variables for the date.
import_environment = TZ LD_PRELOAD FAKETIME
EOF
as_mail_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$dove"
  as_mail_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
for mail in "${delivered[@]}"; do
  timed "${as_mail_user[@]}" env HOME="$dove" USER=nobody \
    /usr/lib/dovecot/dovecot-lda -c "$dove/dovecot.conf" -f firewall@lornet.example <"$mail" ||
    fail "dovecot-lda failed: $(cat "$dove/dovecot.log" 2>/dev/null)"
done

# mb2md turns procmail's mbox into a Maildir.
timed mb2md -s "$work/procmail.mbox" -d "$work/mb2md-maildir" >/dev/null

# --- into the repository -----------------------------------------------------

cd "$repo"
mkdir -p "$out"
find "$out" -mindepth 1 -maxdepth 1 ! -name README.md ! -name .gitattributes -exec rm -rf {} +
mkdir -p "$out/logs"
for log in log-a log-b log-crlf log-from log-stripped log-fold72 log-tabs; do
  cp "$work/mail/$log.log" "$out/logs/$log.log"
done
cp "$work"/mail/*-*.eml "$out/"
rm -f "$out"/sent-*.eml
cp "$work/procmail.mbox" "$out/procmail.mbox"
cp "$work/formail.mbox" "$out/formail.mbox"
cp "$dove/inbox" "$out/dovecot.mbox"
cp "$work/mutt-record.mbox" "$out/mutt-record.mbox"
cp "$work/s-nail-record.mbox" "$out/s-nail-record.mbox"
cp "$work/mailutils-record.mbox" "$out/mailutils-record.mbox"
cp -r "$work/neomutt-mh" "$work/neomutt-maildir" "$work/mb2md-maildir" "$out/"
# git keeps no empty folder, and a Maildir reader wants cur/, new/ and tmp/:
# an empty one gets a .gitkeep (a Maildir reader skips names starting with ".").
find "$out" -type d -empty -exec touch {}/.gitkeep \;
find "$out" -type f -exec chmod 644 {} +
find "$out" -type d -exec chmod 755 {} +

# No path of this machine may end up in a fixture.
if grep -rlF "$work" "$out"; then
  fail "a fixture holds a path of the work folder"
fi

{
  echo "Written with:"
  for package in neomutt mutt s-nail mailutils procmail dovecot-core mb2md; do
    echo "  $package $(version $package)"
  done
} >&2

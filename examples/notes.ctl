; Layout of the weekly notes: two reflowed columns, numbered pages.
; Keep mixed-case texts here: options typed on the command line next
; to /C arrive in capitals.
/REFLOW /LINES=40 /EJECT
/DELIM="   "
/TITLE1="Weekly notes (^N)"
/TITLEB="-"
/FOOTER1="- ^B -"

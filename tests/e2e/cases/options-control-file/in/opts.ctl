; report options
:start

  /COLUMNS=1   
/LINES=6 /TITLE2="Kept Case" /TITLEB="-" /Cother.ctl
in.txt out.txt

#!/usr/bin/gawk -f
# The conversion as a user might write it with gawk: fields found by FPAT,
# so that a quoted field may hold a comma; one schedule row per game that is
# not a tie, on standard output. Meant for well-formed game logs. A game log
# is bytes, not UTF-8 text: run it in the C locale.
#   LC_ALL=C gawk -f gawk_fpat.awk GAMELOG > SCHEDULE

# The field's text without its quotes; always a string, so that "05" and
# "5" stay different.
function unquote(field) {
    return field ~ /^"/ ? substr(field, 2, length(field) - 2) : field ""
}

BEGIN {
    FPAT = "([^,]*)|(\"[^\"]*\")"
    RS = "\r\n"
    ORS = "\r\n"
}

{
    # A signed 16-bit count: it wraps from 32767 to -32768.
    counter = (counter + 1 + 32768) % 65536 - 32768
    # Equal scores, compared as text, are a tie: counted, not written.
    if (unquote($10) == unquote($11))
        next
    date = unquote($1)
    printf "%d,\"%s/%s/%s\",%s,\"%s\",\"%s\",2,0%s", counter,
        substr(date, 5, 2), substr(date, 7, 2), substr(date, 1, 4),
        unquote($2) + 0, unquote($4), unquote($7), ORS
}

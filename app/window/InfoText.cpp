/*
 * Builds the Info page's text in one list, from an explanation of the tool around a sample log.
 * Lines that the sample repeats are held in local constants, so their spacing is written only
 * once.
 */
#include "InfoText.h"

using namespace Qt::StringLiterals;

namespace lornet {

QStringList infoTextLines()
{
    // A line of 119 dashes, placed above and below the sample to set it off from the explanation.
    const QString rule(119, u'-');
    // The second line of all four sample records. Its padding matters: the columns start at
    // characters 5, 25 and 48, counted from 0, as in the two header lines that name them, and they
    // line up only in a fixed-width font.
    const QString forwardNote = u"     notice              firewall               ACCESS FORWARD"_s;
    // The third line of records 1 and 2. It makes each record three lines long, which is the count
    // the explanation below the sample gives for the data record setting.
    const QString toZywall = u"     priority:12, from LAN1 to ZyWALL, UDP, service others, ACCEPT"_s;
    // The third line of records 511 and 512.
    const QString toAny = u"     priority:2, from LAN1 to ANY, TCP, service others, ACCEPT"_s;
    // Repeated four times to stand for the records left out between 2 and 511.
    const QString ellipsis = u"     ."_s;
    // 203.0.113.7 is a documentation address (RFC 5737), not a real host.
    return {
        u"This is a Quick and Dirty Solution to display Log-infos from Zyxel Zywalls which were sent by mail."_s,
        u"Usually this logfiles look like:"_s,
        rule,
        u"No.  Date/Time           Source                 Destination"_s,
        u"     Priority            Category               Note"_s,
        u"     Message"_s,
        u"1    2013-06-11 14:47:48 192.168.1.45:50033     192.168.1.255:137"_s,
        forwardNote,
        toZywall,
        u"2    2013-06-11 14:47:48 192.168.1.45:58412     192.168.1.255:137"_s,
        forwardNote,
        toZywall,
        ellipsis,
        ellipsis,
        ellipsis,
        ellipsis,
        u"511  2013-06-11 15:28:32 192.168.1.33:2949      203.0.113.7:80"_s,
        forwardNote,
        toAny,
        u"512  2013-06-11 15:28:32 192.168.1.33:2951      203.0.113.7:80"_s,
        forwardNote,
        toAny,
        u"End of Logs"_s,
        rule,
        u"This tool graps the Log by Copy/Paste or from a file on your disk and brings it into a human readable order."_s,
        u"There is a Settings-Tab. There you can Load/Save your settings. On my Zywall, the first 3 Lines are the Headers of the Log (see above)"_s,
        u"      I call this the \"Skip first...Lines\", then each entry in the Log uses 3 lines when sent by e-mail. This setting is called"_s,
        u"      \"Data-Record is ... Lines\". Maybe You have to fit this settings to your needs."_s,
        u"      On the left, there is a list with the Caption of each entry (see the first 3 lines under \"Skip first ... Lines\". Each Data begins at"_s,
        u"      a given position. The values fit my case, maybe you have to play with the values to fit your situation."_s,
        u"As the settings are changeable, the tool may not only for Zywall-Logs be used. There will be some enhancements in the future..."_s,
        QString(),
        u"v1.0/2013.08.26"_s,
    };
}

} // namespace lornet

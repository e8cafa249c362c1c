<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>qm</name>
    <message numerus="yes">
        <location filename="../src/interchange/interchangecommands.cpp" line="+156"/>
        <source>%n item(s) exported to %1.</source>
        <translation>
            <numerusform>%n item exported to %1.</numerusform>
            <numerusform>%n items exported to %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../src/reminders/reminderrules.cpp" line="+273"/>
        <source>Today you have %n appointment(s)</source>
        <translation>
            <numerusform>Today you have %n appointment</numerusform>
            <numerusform>Today you have %n appointments</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../src/reminders/recurrence.cpp" line="+101"/>
        <source>every %n days</source>
        <translation>
            <numerusform>every %n day</numerusform>
            <numerusform>every %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+10"/>
        <source>every %n weeks on %1</source>
        <translation>
            <numerusform>every %n week on %1</numerusform>
            <numerusform>every %n weeks on %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+25"/>
        <source>every %n months on day %1</source>
        <translation>
            <numerusform>every %n month on day %1</numerusform>
            <numerusform>every %n months on day %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>the %1 of every %n months</source>
        <translation>
            <numerusform>the %1 of every %n month</numerusform>
            <numerusform>the %1 of every %n months</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+10"/>
        <source>every %n years on %1</source>
        <translation>
            <numerusform>every %n year on %1</numerusform>
            <numerusform>every %n years on %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+7"/>
        <source>%n times</source>
        <translation>
            <numerusform>%n time</numerusform>
            <numerusform>%n times</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+252"/>
        <source>%n dates skipped</source>
        <translation>
            <numerusform>%n date skipped</numerusform>
            <numerusform>%n dates skipped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../src/mail/mailaccountdialog.cpp" line="+323"/>
        <source>POP3 %1: logged in; %n message(s) on the server.</source>
        <translation>
            <numerusform>POP3 %1: logged in; %n message on the server.</numerusform>
            <numerusform>POP3 %1: logged in; %n messages on the server.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>qm::LibraryPanel</name>
    <message numerus="yes">
        <location filename="../src/library/librarypanel.cpp" line="+292"/>
        <source>%n file(s) added ...</source>
        <translation>
            <numerusform>%n file added ...</numerusform>
            <numerusform>%n files added ...</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+63"/>
        <source>Remove the %n file(s) the list shows from the library?
The files themselves stay on the disk.</source>
        <translation>
            <numerusform>Remove the %n file the list shows from the library?
The files themselves stay on the disk.</numerusform>
            <numerusform>Remove the %n files the list shows from the library?
The files themselves stay on the disk.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>qm::MailPanel</name>
    <message numerus="yes">
        <location filename="../src/mail/mailpanel.cpp" line="+231"/>
        <source>%n message(s) could not be received; the next Receive tries them again.</source>
        <translation>
            <numerusform>%n message could not be received; the next Receive tries it again.</numerusform>
            <numerusform>%n messages could not be received; the next Receive tries them again.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source>Receiving cancelled: %n new message(s) kept.</source>
        <translation>
            <numerusform>Receiving cancelled: %n new message kept.</numerusform>
            <numerusform>Receiving cancelled: %n new messages kept.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>%n new message(s).</source>
        <translation>
            <numerusform>%n new message.</numerusform>
            <numerusform>%n new messages.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>qm::MessengerPanel</name>
    <message numerus="yes">
        <location filename="../src/messenger/messengerpanel.cpp" line="+307"/>
        <source>%n message(s) arrived faster than they can be shown and were dropped.</source>
        <translation>
            <numerusform>%n message arrived faster than it could be shown and was dropped.</numerusform>
            <numerusform>%n messages arrived faster than they can be shown and were dropped.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>qm::interchange</name>
    <message numerus="yes">
        <location filename="../src/interchange/interchangestore.cpp" line="+110"/>
        <source>… and %n more.</source>
        <translation>
            <numerusform>… and %n more.</numerusform>
            <numerusform>… and %n more.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+10"/>
        <source>%1: %n item(s) imported.</source>
        <translation>
            <numerusform>%1: %n item imported.</numerusform>
            <numerusform>%1: %n items imported.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>%n item(s) were already there and were not added again.</source>
        <translation>
            <numerusform>%n item was already there and was not added again.</numerusform>
            <numerusform>%n items were already there and were not added again.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>%n item(s) left out:</source>
        <translation>
            <numerusform>%n item left out:</numerusform>
            <numerusform>%n items left out:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+27"/>
        <source>%n photo(s) or other pictures were skipped.</source>
        <translation>
            <numerusform>%n photo or other picture was skipped.</numerusform>
            <numerusform>%n photos or other pictures were skipped.</numerusform>
        </translation>
    </message>
</context>
</TS>

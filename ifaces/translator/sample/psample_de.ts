<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>psample</name>
    <message>
        <source>Umwandlung beendet.</source>
        <translation>Die Umwandlung ist beendet.</translation>
    </message>
    <message>
        <source>Umwandlung fehlgeschlagen.</source>
        <translation>Die Umwandlung ist fehlgeschlagen.</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>psample</name>
    <message>
        <source>Umwandlung beendet.</source>
        <translation>The conversion has finished.</translation>
    </message>
    <message>
        <source>Umwandlung fehlgeschlagen.</source>
        <translation>The conversion has failed.</translation>
    </message>
</context>
</TS>

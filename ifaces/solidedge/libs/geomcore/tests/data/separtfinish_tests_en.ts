<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>separtfinish_tests</name>
    <message>
        <source>MaterialName: </source>
        <translation>Material name: </translation>
    </message>
    <message>
        <source> ist nicht in der MaterialTabelle vorhanden</source>
        <translation> is not in the material table</translation>
    </message>
</context>
</TS>

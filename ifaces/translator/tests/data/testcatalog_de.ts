<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>testcatalog</name>
    <message>
        <source>Teil</source>
        <translation>Bauteil</translation>
    </message>
</context>
</TS>

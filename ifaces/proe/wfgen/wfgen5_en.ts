<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>wfgen5</name>
    <message>
        <source>Komponente konnte nicht ersetzt werden</source>
        <translation>The component could not be replaced</translation>
    </message>
</context>
</TS>

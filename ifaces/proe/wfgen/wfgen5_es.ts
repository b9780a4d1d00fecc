<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="de">
<context>
    <name>wfgen5</name>
    <message>
        <source>Komponente konnte nicht ersetzt werden</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

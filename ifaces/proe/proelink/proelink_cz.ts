<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="de">
<context>
    <name>proelink</name>
    <message>
        <source>Pfad zur Pro/ENGINEER Installation (proe.exe)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Teil konnte nicht erzeugt werden. Generatormodul nicht verfügbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Teil konnte nicht erzeugt werden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Teil konnte nicht erzeugt werden. Fehler während der Verarbeitung</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Teil konnte nicht erzeugt werden. Ungültige Version</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>invlink2012</name>
    <message>
        <source>Beim Erzeugen ist ein Fehler aufgetreten.</source>
        <translation>An error occurred during creation.</translation>
    </message>
    <message>
        <source>Inentor unterstützt diese Bohrungstype nicht.</source>
        <translation>Inventor does not support this hole type.</translation>
    </message>
    <message>
        <source>Eine planare Fläche für Bohrung wurde nicht gefunden.</source>
        <translation>No planar face was found for the hole.</translation>
    </message>
</context>
</TS>

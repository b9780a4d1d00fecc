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
    <message>
        <source>Cad-Umgebung defekt!</source>
        <translation>CAD environment is broken!</translation>
    </message>
    <message>
        <source>Cad System sollte gestartet werden.</source>
        <translation>The CAD system should be started.</translation>
    </message>
    <message>
        <source>Datei kann nicht geladen werden :</source>
        <translation>File cannot be loaded: </translation>
    </message>
    <message>
        <source>Metafile konnte nicht geschrieben werden</source>
        <translation>The metafile could not be written</translation>
    </message>
</context>
</TS>

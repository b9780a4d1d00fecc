<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="de">
<context>
    <name>invlink2012</name>
    <message>
        <source>Beim Erzeugen ist ein Fehler aufgetreten.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inentor unterstützt diese Bohrungstype nicht.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eine planare Fläche für Bohrung wurde nicht gefunden.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cad-Umgebung defekt!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cad System sollte gestartet werden.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datei kann nicht geladen werden :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metafile konnte nicht geschrieben werden</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

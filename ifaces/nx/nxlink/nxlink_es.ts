<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="de">
<context>
    <name>nxlink</name>
    <message>
        <source>Bitte wählen Sie das Applikationsverzeichnis aus, in dem die Datei ugraf.exe liegt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cad-Umgebung defekt!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beim Erzeugen ist ein Fehler aufgetreten.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

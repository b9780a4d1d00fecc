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
    <message>
        <source>Umgebungsvariable UGII_ROOT_DIR ist nicht gesetzt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kann nicht geöffnet werden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>metafile konnte nicht gefunden werden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fehlerhaftes Dokument wurde übergeben</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PS3 Datei konnte nicht geschrieben werden.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>path variable zu libnxopencpp.dll kann nicht gesetzt werden.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ungültige Version</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

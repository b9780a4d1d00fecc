<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>nxlink</name>
    <message>
        <source>Bitte wählen Sie das Applikationsverzeichnis aus, in dem die Datei ugraf.exe liegt</source>
        <translation>Please choose the application folder that holds the file ugraf.exe</translation>
    </message>
    <message>
        <source>Cad-Umgebung defekt!</source>
        <translation>The CAD environment is broken!</translation>
    </message>
    <message>
        <source>Beim Erzeugen ist ein Fehler aufgetreten.</source>
        <translation>An error occurred during creation.</translation>
    </message>
    <message>
        <source>Umgebungsvariable UGII_ROOT_DIR ist nicht gesetzt</source>
        <translation>The environment variable UGII_ROOT_DIR is not set</translation>
    </message>
    <message>
        <source>kann nicht geöffnet werden</source>
        <translation>cannot be opened</translation>
    </message>
    <message>
        <source>metafile konnte nicht gefunden werden</source>
        <translation>the metafile could not be found</translation>
    </message>
    <message>
        <source>Fehlerhaftes Dokument wurde übergeben</source>
        <translation>An invalid document was handed over</translation>
    </message>
    <message>
        <source>PS3 Datei konnte nicht geschrieben werden.</source>
        <translation>The PS3 file could not be written.</translation>
    </message>
    <message>
        <source>path variable zu libnxopencpp.dll kann nicht gesetzt werden.</source>
        <translation>The path variable to libnxopencpp.dll cannot be set.</translation>
    </message>
    <message>
        <source>Ungültige Version</source>
        <translation>Invalid version</translation>
    </message>
</context>
</TS>

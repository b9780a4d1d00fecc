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
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>proelink</name>
    <message>
        <source>Pfad zur Pro/ENGINEER Installation (proe.exe)</source>
        <translation>Path to the Pro/ENGINEER installation (proe.exe)</translation>
    </message>
    <message>
        <source>Teil konnte nicht erzeugt werden. Generatormodul nicht verfügbar</source>
        <translation>The part could not be created. The generator module is not available</translation>
    </message>
    <message>
        <source>Teil konnte nicht erzeugt werden</source>
        <translation>The part could not be created</translation>
    </message>
    <message>
        <source>Teil konnte nicht erzeugt werden. Fehler während der Verarbeitung</source>
        <translation>The part could not be created. An error occurred during processing</translation>
    </message>
    <message>
        <source>Teil konnte nicht erzeugt werden. Ungültige Version</source>
        <translation>The part could not be created. Invalid version</translation>
    </message>
</context>
</TS>

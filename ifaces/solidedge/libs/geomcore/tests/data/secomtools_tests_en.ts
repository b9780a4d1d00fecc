<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>secomtools_tests</name>
    <message>
        <source>Vorne Z</source>
        <translation>Front Z</translation>
    </message>
    <message>
        <source>Viewnr </source>
        <translation>View no. </translation>
    </message>
    <message>
        <source>Format C</source>
        <translation>Size C</translation>
    </message>
    <message>
        <source>A2</source>
        <translation>ISO A2</translation>
    </message>
    <message>
        <source>DIN A4</source>
        <translation>ISO A4</translation>
    </message>
    <message>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>3 Ansichten + Isometrie im Rahmen (ANSI) </source>
        <translation>3 views + isometric in a frame (ANSI) </translation>
    </message>
    <message>
        <source>3 Ansichten + Isometrie im Rahmen (DIN) </source>
        <translation>3 views + isometric in a frame (DIN) </translation>
    </message>
    <message>
        <source>3 Ansichten + Stückliste im Rahmen (DIN) </source>
        <translation>3 views + parts list in a frame (DIN) </translation>
    </message>
    <message>
        <source>Fehlerhaftes Dokument wurde übergeben</source>
        <translation>A faulty document was passed</translation>
    </message>
    <message>
        <source>Datei existiert bereits</source>
        <translation>The file exists already</translation>
    </message>
    <message>
        <source>Es konnte kein Dokument angelegt werden</source>
        <translation>No document could be created</translation>
    </message>
    <message>
        <source>Beim Erzeugen ist ein Fehler aufgetreten</source>
        <translation>An error occurred while generating</translation>
    </message>
    <message>
        <source>Dokument konnte nicht gespeichert werden</source>
        <translation>The document could not be saved</translation>
    </message>
    <message>
        <source>Dokument konnte nicht geschlossen werden</source>
        <translation>The document could not be closed</translation>
    </message>
    <message>
        <source>Teile ersetzen</source>
        <translation>Replace parts</translation>
    </message>
    <message>
        <source>Alle Instanzen ersetzen (Ja) oder nur ausgewählte (Nein)</source>
        <translation>Replace every instance (Yes) or only the selected ones (No)</translation>
    </message>
</context>
</TS>

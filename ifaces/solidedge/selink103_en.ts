<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>selink103</name>
    <message>
        <source>Beim Erzeugen ist ein Fehler aufgetreten.</source>
        <translation>An error occurred during creation.</translation>
    </message>
    <message>
        <source>Cad Umgebung defekt!</source>
        <translation>The CAD environment is damaged!</translation>
    </message>
    <message>
        <source>Datei existiert nicht</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>Datei kann nicht geladen werden :</source>
        <translation>The file cannot be loaded:</translation>
    </message>
    <message>
        <source>Dokument konnte nicht eingecheckt werden</source>
        <translation>The document could not be checked in</translation>
    </message>
    <message>
        <source>Dokument konnte nicht geöffnet werden</source>
        <translation>The document could not be opened</translation>
    </message>
    <message>
        <source>Fehler beim Aufruf der online Schnittstelle</source>
        <translation>Error calling the online interface</translation>
    </message>
    <message>
        <source>Fehler in der Generierung</source>
        <translation>Error during generation</translation>
    </message>
    <message>
        <source>Fehlerhafter Dateiname wurde übergeben</source>
        <translation>An invalid file name was passed</translation>
    </message>
    <message>
        <source>Fehlerhaftes Dokument wurde übergeben</source>
        <translation>An invalid document was passed</translation>
    </message>
    <message>
        <source>Metafile konnte nicht geschrieben werden</source>
        <translation>The metafile could not be written</translation>
    </message>
    <message>
        <source>reverse Attributmapping schlug fehl</source>
        <translation>Reverse attribute mapping failed</translation>
    </message>
    <message>
        <source>Baugruppenfamilien werden noch nicht unterstützt.</source>
        <translation>Assembly families are not supported yet.</translation>
    </message>
    <message>
        <source>Cad System sollte gestartet werden.</source>
        <translation>The CAD system should have been started.</translation>
    </message>
    <message>
        <source>Cad System konnte nicht geschlossen werden.</source>
        <translation>The CAD system could not be closed.</translation>
    </message>
    <message>
        <source>Cad System konnte nicht gestartet werden.</source>
        <translation>The CAD system could not be started.</translation>
    </message>
</context>
</TS>

{ CompileHelp PROJECT.hhp

  Compiles an HTML Help project into the file that its "Compiled file" option names, beside the
  project, with the project loader and the writer of the Pascal compiler's chm units
  (fp-units-misc).

  Debian's chmcmd is built on the same units, but writes each context id of the [MAP] with the
  project's absolute folder in front of its topic ("/home/.../page.htm"). HTML Help looks the
  topic up inside the file under that name, finds none, and a context id opens nothing. The
  units' project loader also keeps one context id for each topic and drops the id 0. This driver
  writes the project as chmcmd does, with two differences: each context id names its topic by
  its path inside the file ("/page.htm"), and the context map is read here from the [ALIAS] and
  [MAP] sections, so that a topic may answer several ids, 0 among them. }
program CompileHelp;

{$mode objfpc}{$H+}

uses
  Classes, SysUtils, chmfilewriter, chmwriter;

type
  THelpProject = class(TChmProject)
  public
    { Alias names with their topics, and map names with their context ids. }
    Aliases, Contexts: TStringList;
    procedure WriteChm(AOutStream: TStream); override;
  end;

procedure THelpProject.WriteChm(AOutStream: TStream);
var
  Writer: TChmWriter;
  I: Integer;
  Topic: String;
begin
  LoadSitemaps;
  Writer := TChmWriter.Create(AOutStream, False);
  try
    Writer.OnGetFileData := @GetData;
    Writer.OnLastFile := @LastFileAdded; // appends the contents tree
    Writer.FilesToCompress.AddStrings(Files);
    Writer.FilesToCompress.AddStrings(OtherFiles);
    Writer.DefaultPage := DefaultPage;
    Writer.Title := Title;
    Writer.TocName := TableOfContentsFileName;
    Writer.HasBinaryTOC := False;
    Writer.HasBinaryIndex := False;
    Writer.LocaleID := LocaleID;
    for I := 0 to Contexts.Count - 1 do
    begin
      Topic := Aliases.Values[Contexts.Names[I]];
      if (Topic = '') or (Files.IndexOf(Topic) < 0) then
        raise Exception.Create('the context ' + Contexts.Names[I] + ' names no topic of the project');
      Writer.AddContext(StrToInt(Contexts.ValueFromIndex[I]), '/' + Topic);
    end;
    Writer.Execute;
  finally
    Writer.Free;
  end;
end;

{ Splits the project text: the [ALIAS] lines ("NAME=topic") and the [MAP] lines ("#define NAME
  id") go to the lists, every other line to Rest. }
procedure SplitContextMap(Text, Rest, Aliases, Contexts: TStringList);
var
  I: Integer;
  Line, Section: String;
  Words: TStringArray;
begin
  Section := '';
  for I := 0 to Text.Count - 1 do
  begin
    Line := Trim(Text[I]);
    if (Line <> '') and (Line[1] = '[') then
      Section := UpperCase(Line);
    if (Section = '[ALIAS]') and (Pos('=', Line) > 0) then
      Aliases.Add(Line)
    else if (Section = '[MAP]') and (Line <> '') and (Line[1] <> '[') then
    begin
      Words := Line.Split([' ', #9], TStringSplitOptions.ExcludeEmpty);
      if (Length(Words) <> 3) or (Words[0] <> '#define') then
        raise Exception.Create('the [MAP] line "' + Line + '" is no "#define NAME id"');
      Contexts.Add(Words[1] + '=' + Words[2]);
    end
    else if (Section <> '[ALIAS]') and (Section <> '[MAP]') then
      Rest.Add(Text[I]);
  end;
end;

var
  Project: THelpProject;
  Output: TFileStream;
  Text, Rest: TStringList;
  Loaded: String;
begin
  if ParamCount <> 1 then
  begin
    WriteLn(StdErr, 'usage: CompileHelp PROJECT.hhp');
    Halt(2);
  end;
  Project := THelpProject.Create;
  Project.Aliases := TStringList.Create;
  Project.Contexts := TStringList.Create;
  Text := TStringList.Create;
  Rest := TStringList.Create;
  { The loader reads the project without its context map, from a copy beside it. }
  Loaded := ChangeFileExt(ParamStr(1), '.nomap.hhp');
  try
    Text.LoadFromFile(ParamStr(1));
    SplitContextMap(Text, Rest, Project.Aliases, Project.Contexts);
    Rest.SaveToFile(Loaded);
    Project.LoadFromHhp(Loaded, False);
    DeleteFile(Loaded);
    Project.ScanHtmlContents := False;
    if Project.OutputFileName = '' then
      raise Exception.Create(ParamStr(1) + ': no "Compiled file" option');
    Output := TFileStream.Create(Project.ProjectDir + Project.OutputFileName, fmCreate);
    try
      Project.WriteChm(Output);
    finally
      Output.Free;
    end;
  finally
    Rest.Free;
    Text.Free;
    Project.Contexts.Free;
    Project.Aliases.Free;
    Project.Free;
  end;
end.

{ CompileHelp PROJECT.hhp

  Compiles an HTML Help project into the file that its "Compiled file" option names, beside the
  project, with the project loader and the writer of the Pascal compiler's chm units
  (fp-units-misc).

  Debian's chmcmd is built on the same units, but writes each context id of the [MAP] with the
  project's absolute folder in front of its topic ("/home/.../page.htm"). HTML Help looks the
  topic up inside the file under that name, finds none, and a context id opens nothing. This
  driver writes the project as chmcmd does, with one difference: each context id names its
  topic by its path inside the file ("/page.htm"). }
program CompileHelp;

{$mode objfpc}{$H+}

uses
  Classes, SysUtils, chmfilewriter, chmwriter;

type
  THelpProject = class(TChmProject)
  public
    procedure WriteChm(AOutStream: TStream); override;
  end;

procedure THelpProject.WriteChm(AOutStream: TStream);
var
  Writer: TChmWriter;
  Node: TChmContextNode;
  I: Integer;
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
    for I := 0 to Files.Count - 1 do
    begin
      Node := TChmContextNode(Files.Objects[I]);
      if Assigned(Node) and (Node.ContextNumber <> 0) then
        Writer.AddContext(Node.ContextNumber, '/' + Files[I]);
    end;
    Writer.Execute;
  finally
    Writer.Free;
  end;
end;

var
  Project: THelpProject;
  Output: TFileStream;
begin
  if ParamCount <> 1 then
  begin
    WriteLn(StdErr, 'usage: CompileHelp PROJECT.hhp');
    Halt(2);
  end;
  Project := THelpProject.Create;
  try
    Project.LoadFromHhp(ParamStr(1), False);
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
    Project.Free;
  end;
end.

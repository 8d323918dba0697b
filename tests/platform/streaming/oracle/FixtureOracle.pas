{ The streaming tests' oracle: the fixture classes and values of Fixtures.h/.cpp, written by
  Free Pascal's own component streaming. }
program FixtureOracle;
{$mode objfpc}{$H+}
uses Classes, SysUtils;

type
  TColor = -$7FFFFFFF-1..$7FFFFFFF;
  TFontCharset = 0..255;
  TCursor = -32768..32767;
  TFixtureKind = (fkNone, fkFirst, fkSecond);
  TFixtureFlag = (ffBold, ffItalic, ffUnderline, ffStrike);
  TFixtureFlags = set of TFixtureFlag;

  TFixtureBorder = class(TPersistent)
  private
    FWidth: Integer;
    FColor: TColor;
  public
    constructor Create;
  published
    property Width: Integer read FWidth write FWidth default 1;
    property Color: TColor read FColor write FColor default $1FFFFFFF;
  end;

  TFixtureChild = class(TCollectionItem)
  private
    FValue: Integer;
  published
    property Value: Integer read FValue write FValue;
  end;

  TFixtureItem = class(TCollectionItem)
  private
    FSize: Integer;
    FSmall: ShortInt;
    FKind: TFixtureKind;
    FFlags: TFixtureFlags;
    FColor: TColor;
    FCaption: string;
    FVisible: Boolean;
    FCharset: TFontCharset;
    FCursor: TCursor;
    FBorder: TFixtureBorder;
    FChildren: TCollection;
  public
    constructor Create(ACollection: TCollection); override;
    destructor Destroy; override;
  published
    property Size: Integer read FSize write FSize default 10;
    property Small: ShortInt read FSmall write FSmall default 0;
    property Kind: TFixtureKind read FKind write FKind default fkNone;
    property Flags: TFixtureFlags read FFlags write FFlags default [];
    property Color: TColor read FColor write FColor default -16777211;
    property Caption: string read FCaption write FCaption;
    property Visible: Boolean read FVisible write FVisible default True;
    property Charset: TFontCharset read FCharset write FCharset default 1;
    property Cursor: TCursor read FCursor write FCursor default 101;
    property Border: TFixtureBorder read FBorder write FBorder;
    property Children: TCollection read FChildren write FChildren;
  end;


  TFixtureCell = class(TComponent)
  private
    FWidth: Integer;
  published
    property Width: Integer read FWidth write FWidth default 0;
  end;

  TFixtureControl = class(TComponent)
  private
    FCaption: string;
    FColor: TColor;
    FData: TMemoryStream;
    FCell: TFixtureCell;
    FWithCells: Boolean;
    procedure ReadData(Stream: TStream);
    procedure WriteData(Stream: TStream);
    procedure ReadRows(Reader: TReader);
    procedure WriteRows(Writer: TWriter);
    procedure ReadCells(Reader: TReader);
    procedure WriteCells(Writer: TWriter);
  protected
    procedure DefineProperties(Filer: TFiler); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Caption: string read FCaption write FCaption;
    property Color: TColor read FColor write FColor default $1FFFFFFF;
  end;


constructor TFixtureBorder.Create;
begin
  FWidth := 1;
  FColor := $1FFFFFFF;
end;

constructor TFixtureItem.Create(ACollection: TCollection);
begin
  inherited Create(ACollection);
  FSize := 10;
  FColor := -16777211;
  FVisible := True;
  FCharset := 1;
  FCursor := 101;
  FBorder := TFixtureBorder.Create;
  FChildren := TCollection.Create(TFixtureChild);
end;

destructor TFixtureItem.Destroy;
begin
  FBorder.Free;
  FChildren.Free;
  inherited Destroy;
end;

constructor TFixtureControl.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FColor := $1FFFFFFF;
  FData := TMemoryStream.Create;
  FCell := TFixtureCell.Create(nil);
end;

destructor TFixtureControl.Destroy;
begin
  FData.Free;
  FCell.Free;
  inherited Destroy;
end;

procedure TFixtureControl.ReadData(Stream: TStream);
begin
  FData.CopyFrom(Stream, Stream.Size - Stream.Position);
end;

procedure TFixtureControl.WriteData(Stream: TStream);
begin
  FData.Position := 0;
  Stream.CopyFrom(FData, FData.Size);
end;

procedure TFixtureControl.ReadRows(Reader: TReader);
begin
  Reader.ReadListBegin;
  while not Reader.EndOfList do Reader.ReadInteger;
  Reader.ReadListEnd;
end;

procedure TFixtureControl.WriteRows(Writer: TWriter);
begin
  Writer.WriteListBegin;
  Writer.WriteInteger(2);
  Writer.WriteBoolean(True);
  Writer.WriteInteger(100000);
  Writer.WriteBoolean(False);
  Writer.WriteInteger(-300);
  Writer.WriteListEnd;
end;

procedure TFixtureControl.ReadCells(Reader: TReader);
begin
end;

procedure TFixtureControl.WriteCells(Writer: TWriter);
begin
  Writer.WriteInteger(1);
  Writer.WriteListBegin;
  Writer.WriteInteger(1);
  Writer.WriteInteger(2);
  Writer.WriteComponent(FCell);
  Writer.WriteListEnd;
end;

procedure TFixtureControl.DefineProperties(Filer: TFiler);
begin
  inherited DefineProperties(Filer);
  Filer.DefineBinaryProperty('Data', @ReadData, @WriteData, FData.Size > 0);
  Filer.DefineProperty('Rows', @ReadRows, @WriteRows, True);
  Filer.DefineProperty('Cells', @ReadCells, @WriteCells, FWithCells);
end;

const
  Colors: array[0..3] of TIdentMapEntry = (
    (Value: $000000FF; Name: 'clRed'),
    (Value: $00000000; Name: 'clBlack'),
    (Value: -16777211; Name: 'clWindow'),
    (Value: $1FFFFFFF; Name: 'clNone'));

const
  Charsets: array[0..2] of TIdentMapEntry = (
    (Value: 0; Name: 'ANSI_CHARSET'),
    (Value: 1; Name: 'DEFAULT_CHARSET'),
    (Value: 204; Name: 'RUSSIAN_CHARSET'));
  Cursors: array[0..1] of TIdentMapEntry = (
    (Value: 0; Name: 'crDefault'),
    (Value: -21; Name: 'crHandPoint'));

function CharsetToIdent(Charset: LongInt; var Ident: string): Boolean;
begin
  Result := IntToIdent(Charset, Ident, Charsets);
end;

function IdentToCharset(const Ident: string; var Charset: LongInt): Boolean;
begin
  Result := IdentToInt(Ident, Charset, Charsets);
end;

function CursorToIdent(Cursor: LongInt; var Ident: string): Boolean;
begin
  Result := IntToIdent(Cursor, Ident, Cursors);
end;

function IdentToCursor(const Ident: string; var Cursor: LongInt): Boolean;
begin
  Result := IdentToInt(Ident, Cursor, Cursors);
end;

function ColorToIdent(Color: LongInt; var Ident: string): Boolean;
begin
  Result := IntToIdent(Color, Ident, Colors);
end;

function IdentToColor(const Ident: string; var Color: LongInt): Boolean;
begin
  Result := IdentToInt(Ident, Color, Colors);
end;

type
  TStreamHolder = class(TComponent)
  private
    FItems: TCollection;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Items: TCollection read FItems write FItems;
  end;

constructor TStreamHolder.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FItems := TCollection.Create(TFixtureItem);
end;

destructor TStreamHolder.Destroy;
begin
  FItems.Free;
  inherited Destroy;
end;

procedure WriteFixtures(const Dir: string);
var
  Items: TCollection;
  Item: TFixtureItem;
  Stream: TMemoryStream;
  Writer: TWriter;
  Control: TFixtureControl;
  Holder: TStreamHolder;
begin
  Items := TCollection.Create(TFixtureItem);
  Item := TFixtureItem(Items.Add);
  Item.Size := 300;
  Item.Small := -5;
  Item.Kind := fkSecond;
  Item.Flags := [ffBold, ffUnderline];
  Item.Color := $000000FF;
  Item.Caption := 'Heading';
  Item.Charset := 204;
  Item.Cursor := -21;
  Item.Border.Width := 3;
  TFixtureChild(Item.Children.Add).Value := 7;
  TFixtureChild(Item.Children.Add).Value := -70000;
  Item := TFixtureItem(Items.Add);
  Item.Size := 10;
  Item.Visible := False;
  Item.Charset := 0;
  Item.Cursor := 5;
  Item.Color := $00123456;
  Item.Border.Color := 0;
  Stream := TMemoryStream.Create;
  Writer := TWriter.Create(Stream, 4096);
  Writer.WriteCollection(Items);
  Writer.Free;
  Stream.SaveToFile(Dir + '/collection.bin');
  Stream.Free;
  Items.Free;

  Control := TFixtureControl.Create(nil);
  Control.Name := 'Control1';
  Control.Tag := 42;
  Control.Caption := 'It''s';
  Control.Color := -16777211;
  Control.FData.WriteBuffer(PChar('BIN'#0#255)^, 5);
  Control.FCell.Width := 99;
  Control.FCell.Name := 'Cell';
  Stream := TMemoryStream.Create;
  Stream.WriteComponent(Control);
  Stream.SaveToFile(Dir + '/component-plain.bin');
  Stream.Free;
  Control.FWithCells := True;
  Stream := TMemoryStream.Create;
  Stream.WriteComponent(Control);
  Stream.SaveToFile(Dir + '/component.bin');
  Stream.Free;
  Control.Free;

  Holder := TStreamHolder.Create(nil);
  Holder.Name := 'Styles';
  Item := TFixtureItem(Holder.Items.Add);
  Item.Size := 300;
  Item.Kind := fkFirst;
  Item.Flags := [ffItalic, ffStrike];
  Item.Caption := 'Line 1'#13#10'caf'#233' ''q''';
  TFixtureChild(Item.Children.Add).Value := 1;
  Holder.Items.Add;
  Stream := TMemoryStream.Create;
  Stream.WriteComponent(Holder);
  Stream.SaveToFile(Dir + '/holder.bin');
  Stream.Free;
  Holder.Free;
end;

{ Converts a file between the binary and the text form with the library's converters. }
procedure Convert(const Mode, InName, OutName: string);
var
  Input, Output: TMemoryStream;
begin
  Input := TMemoryStream.Create;
  Output := TMemoryStream.Create;
  Input.LoadFromFile(InName);
  if Mode = '--text2bin' then
    ObjectTextToBinary(Input, Output)
  else
    ObjectBinaryToText(Input, Output);
  Output.SaveToFile(OutName);
  Input.Free;
  Output.Free;
end;

{ FixtureOracle DIR writes the fixtures into DIR;
  FixtureOracle --text2bin|--bin2text IN OUT converts one file. }
begin
  RegisterIntegerConsts(TypeInfo(TColor), @IdentToColor, @ColorToIdent);
  RegisterIntegerConsts(TypeInfo(TFontCharset), @IdentToCharset, @CharsetToIdent);
  RegisterIntegerConsts(TypeInfo(TCursor), @IdentToCursor, @CursorToIdent);
  if ParamCount = 3 then
    Convert(ParamStr(1), ParamStr(2), ParamStr(3))
  else
    WriteFixtures(ParamStr(1));
end.

"""A card centre web service for the tests, built on spyne: the five operations
the client calls, with the service's element names and types, document/literal
wrapped SOAP 1.1 in the target namespace http://tempuri.org/.

It answers from the request alone, so that a test can tell what arrived:
  GetCustStatusNew       outID "card" answers cardNo; a decimal outID answers
                         itself; appid other than 42 is refused with a Fault
  getOtherCusomterInfoNew echoes the record with BARCODE "BC-" + OUTID
  GetDeptNameByOutIDNew  "部门:" + sOutID; nil for a nil sOutID; "" for "empty"
  GetByDeptCodeNew       DeptCode "1" fills DPNAME1 only, "1234" all four levels
  GetCustPhotonByOutIDNew OUTID "photo:N" sends N bytes (i * 7 mod 256); others nil

Usage: card_centre_service.py PORT_FILE  (listens on a free loopback port and
writes the port into PORT_FILE once it accepts connections)
"""

import sys
from decimal import Decimal
from wsgiref.simple_server import WSGIRequestHandler, make_server

from spyne import Application, ComplexModel, Fault, ServiceBase, rpc
from spyne.model.binary import ByteArray
from spyne.model.primitive import Decimal as XsdDecimal
from spyne.model.primitive import Integer32, Integer64, Unicode
from spyne.protocol.soap import Soap11
from spyne.server.wsgi import WsgiApplication

TNS = "http://tempuri.org/"
APP_ID = 42

Text = Unicode(nillable=True)
DateText = Unicode


class PROXY_BASE_CUSTOMERS_INFO(ComplexModel):
    __namespace__ = TNS
    _type_info = [
        ("OUTID", Text), ("DUTY", Text), ("ADDRESS", Text), ("EMAIL", Text),
        ("POLITICSIDENTITY", Text), ("TELEPHONE", Text), ("POSTALCODE", Text), ("BARCODE", Text),
        ("BUILDNO", Integer32), ("ROOMNO", Integer32),
        ("BKXLZSBH", Text), ("SSXLZSBH", Text), ("XSXWZSBH", Text), ("SSXWZSBH", Text),
        ("CUSTSF", XsdDecimal), ("CUSTSFDETAIL", XsdDecimal), ("ISBOOK", XsdDecimal),
        ("ISBODY", XsdDecimal), ("ISBED", XsdDecimal),
        ("BOOKDT", DateText), ("BODYDT", DateText), ("BEDDT", DateText), ("BIRTHDAY", DateText),
        ("MEDICALNO", Text), ("ASPWD", Text), ("ASNOUSEDATE", DateText), ("VER", XsdDecimal),
        ("PRINTSEQUENCESTRING", Text), ("CardBlock", Integer32),
        ("OutCustDept", Text), ("Company", Text), ("FullSpell", Text),
        ("FirstDpCode", Text), ("FirstDpName", Text),
    ]


class PROXY_BASE_CUSTDEPT(ComplexModel):
    __namespace__ = TNS
    _type_info = [
        ("DPCODE1", Text), ("DPNAME1", Text), ("DPCODE2", Text), ("DPNAME2", Text),
        ("DPCODE3", Text), ("DPNAME3", Text), ("DPCODE4", Text), ("DPNAME4", Text),
        ("BATNUM", XsdDecimal), ("SERVERID", Integer32), ("NOUSEDATE", DateText),
        ("SORTID", Integer32), ("VER", XsdDecimal), ("DPCODE", Text), ("FULLNAME", Text),
        ("DPNAME", Text), ("ID", XsdDecimal), ("PID", XsdDecimal),
    ]


class PROXY_BASE_CUSTOMERS_PHOTO(ComplexModel):
    __namespace__ = TNS
    _type_info = [
        ("OUTID", Text),
        ("PHOTOID", XsdDecimal),
        ("PHOTO", ByteArray(nillable=True)),
    ]


def check_app(app_id):
    if app_id != APP_ID:
        raise Fault("Client", "unknown application %s" % app_id)


class CardCentre(ServiceBase):
    @rpc(Text, XsdDecimal, Integer32, _returns=Integer64,
         _in_variable_names={"outID": "outID", "cardNo": "cardNo", "appid": "appid"})
    def GetCustStatusNew(ctx, outID, cardNo, appid):
        check_app(appid)
        if outID == "card":
            return int(cardNo)
        return int(outID)

    @rpc(PROXY_BASE_CUSTOMERS_INFO, Integer32, _returns=PROXY_BASE_CUSTOMERS_INFO,
         _out_variable_name="cusInfo_info")
    def getOtherCusomterInfoNew(ctx, cusInfo_info, appId):
        check_app(appId)
        cusInfo_info.BARCODE = "BC-" + (cusInfo_info.OUTID or "")
        return cusInfo_info

    @rpc(Text, Integer32, _returns=Text)
    def GetDeptNameByOutIDNew(ctx, sOutID, appId):
        check_app(appId)
        if sOutID is None:
            return None
        return "" if sOutID == "empty" else "部门:" + sOutID

    @rpc(Text, Integer32, _returns=PROXY_BASE_CUSTDEPT)
    def GetByDeptCodeNew(ctx, DeptCode, appId):
        check_app(appId)
        dept = PROXY_BASE_CUSTDEPT(DPCODE1=DeptCode, DPNAME1="理学院", BATNUM=Decimal(0), SERVERID=0,
                                   NOUSEDATE="2030-01-01T00:00:00", SORTID=1, VER=Decimal(1),
                                   ID=Decimal(1), PID=Decimal(0))
        if DeptCode == "1234":
            dept.DPNAME2, dept.DPNAME3, dept.DPNAME4 = "物理系", "光学", "一班"
        return dept

    @rpc(Text, Integer32, _returns=PROXY_BASE_CUSTOMERS_PHOTO)
    def GetCustPhotonByOutIDNew(ctx, OUTID, appid):
        check_app(appid)
        photo = PROXY_BASE_CUSTOMERS_PHOTO(OUTID=OUTID, PHOTOID=Decimal(7), PHOTO=None)
        if OUTID and OUTID.startswith("photo:"):
            photo.PHOTO = [bytes((i * 7) % 256 for i in range(int(OUTID[6:])))]
        return photo


class QuietHandler(WSGIRequestHandler):
    def log_message(self, *args):
        pass


def main():
    application = Application([CardCentre], tns=TNS, in_protocol=Soap11(), out_protocol=Soap11())
    server = make_server("127.0.0.1", 0, WsgiApplication(application), handler_class=QuietHandler)
    with open(sys.argv[1] + ".tmp", "w") as f:
        f.write(str(server.server_port))
    import os
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
